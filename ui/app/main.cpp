/*
 * Passes the arguments to ZevlinFinderMain and returns its exit code.
 */
#include "ui/app/ZevlinFinderApp.h"

int main(int argc, char** argv) { return ZevlinFinderMain(argc, argv); }
