#include "ui/pending/LibraryStandIns.h"

#include <arpa/inet.h>
#include <climits>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/stat.h>

extern char** environ;

int IsExistingFile(CString path) {
    struct stat st{};
    return ::stat(zf::cp::EncodeUtf8(path.view()).c_str(), &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
}

int GetDefaultBrowserPath(CString*) { return 0; }

int RunProgram(const wchar_t* pszFile, const wchar_t* pszParameters, int) {
    if (!pszFile) return 0;
    const std::string file = zf::cp::EncodeUtf8(pszFile);
    const std::string params = pszParameters ? zf::cp::EncodeUtf8(pszParameters) : std::string();
    char* argv[] = {const_cast<char*>(file.c_str()), params.empty() ? nullptr : const_cast<char*>(params.c_str()), nullptr};
    pid_t pid = 0;
    return posix_spawnp(&pid, file.c_str(), nullptr, nullptr, argv, environ) == 0 ? 1 : 0;
}

