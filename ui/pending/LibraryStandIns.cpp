#include "ui/pending/LibraryStandIns.h"

#include <arpa/inet.h>
#include <climits>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>

