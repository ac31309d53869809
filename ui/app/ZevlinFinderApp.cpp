// The application object and the program's start and end.
//
// The program's static objects are built in one fixed order, which this translation unit pins down:
// the time lock, the NetBurner timer map, the application object, the STM32 timer map and, last, the
// logger; they are destroyed in the opposite order when the process exits, the logger first.
#include "ui/app/ZevlinFinderApp.h"

#include "core/SysOut.h"
#include "platform/posix/RunCatching.h"
#include "ui/app/GuardedApplication.h"
#include "ui/app/ProgramVersion.h"
#include "ui/controls/QtText.h"
#include "ui/services/QtUiHooks.h"
#include "ui/dialogs/ZevlinFinderDlg.h"

#include <QApplication>
#include <QCoreApplication>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

CZevlinFinderApp theApp;

void CZevlinFinderApp::SetRegistryKey(const wchar_t* key) { QCoreApplication::setOrganizationName(ToQString(key)); }

BOOL CZevlinFinderApp::InitInstance() {
    SetRegistryKey(L"Local AppWizard-Generated Applications");
    {
        CZevlinFinderDlg dlg;
        dlg.DoModal();
    }  // the dialog, its manager and workers go here
    return FALSE;
}

namespace {

bool g_startingWindowSystem = false;

bool IsSet(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    return pszValue && *pszValue;
}

// The one line that ends a start without a display, saying what there was to connect to. Also called from
// inside the toolkit's fatal message, so it only writes to standard error.
void ReportNoDisplay() {
    std::fputs("ZevlinFinder: no display available, the dialog cannot be shown (", stderr);
    if (IsSet("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "cannot open the platform \"%s\" that QT_QPA_PLATFORM chooses", std::getenv("QT_QPA_PLATFORM"));
    } else if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        std::fputs("neither DISPLAY nor WAYLAND_DISPLAY is set", stderr);
    } else {
        if (IsSet("DISPLAY")) std::fprintf(stderr, "cannot connect to the X display \"%s\"", std::getenv("DISPLAY"));
        else std::fputs("DISPLAY is not set", stderr);
        if (IsSet("WAYLAND_DISPLAY")) std::fprintf(stderr, ", cannot connect to the Wayland display \"%s\"", std::getenv("WAYLAND_DISPLAY"));
        else std::fputs(", WAYLAND_DISPLAY is not set", stderr);
    }
    std::fputs(")\n", stderr);
    std::fflush(stderr);
}

// While the windowing system starts, its complaints are collected into one line of ours.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (g_startingWindowSystem) {
        if (type == QtFatalMsg) {
            ReportNoDisplay();
            _exit(1);
        }
        return;
    }
    // Called from the toolkit: a message that cannot be converted is lost, nothing more.
    try {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    } catch (...) {
    }
}

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"); }

// The platforms to try in turn when the user has chosen none (empty: the user's QT_QPA_PLATFORM holds). X
// first, also where a Wayland session offers both (XWayland): the monitor switch and the placing of the
// settings window and the message boxes over the main window need X, and a Wayland compositor places
// windows itself. Wayland only when X cannot be opened.
const char* PlatformsToTry() {
    if (IsSet("QT_QPA_PLATFORM")) return "";
    return IsSet("WAYLAND_DISPLAY") ? "xcb;wayland" : "xcb";
}

} // namespace

int ZevlinFinderMain(int argc, char** argv) {
    // A log line must never end the program: with standard error in a pipe whose reader has gone
    // (a pager that was quit), writing would raise SIGPIPE, whose default ends the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!HasDisplay()) {
        ReportNoDisplay();
        return 1;
    }
    // The program has no command-line options: the windowing system gets the program's name only, so
    // that none of its own options (-style, -reverse, -platform ...) act either; only the platforms
    // chosen here are handed on that way.
    char programName[] = "ZevlinFinder";
    char platformOption[] = "-platform";
    std::string platforms = PlatformsToTry();
    std::vector<char*> qtArgv = {argc > 0 && argv[0] ? argv[0] : programName};
    if (!platforms.empty()) qtArgv.insert(qtArgv.end(), {platformOption, platforms.data()});
    int qtArgc = static_cast<int>(qtArgv.size());
    qtArgv.push_back(nullptr);
    QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    g_startingWindowSystem = true;
    CGuardedApplication app(qtArgc, qtArgv.data());
    g_startingWindowSystem = false;
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(QStringLiteral("ZevlinFinder"));
    QApplication::setApplicationVersion(QStringLiteral(ZF_PROGRAM_VERSION));
    // The application object took the user's locale; our number and text conversions keep the "C" one.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_CTYPE, "C");
    // From now on the library's cursor calls and message boxes reach the windows.
    QtUiHooksRegistration hooks;

    // Events are guarded by the application object; what is left is the dialog's making before its loop runs.
    // InitInstance returns FALSE once the dialog has ended: the exit path follows either way.
    int nExitCode = 1;
    zf::RunCatching(
        [&] {
            theApp.InitInstance();
            nExitCode = theApp.ExitInstance();
        },
        [](const char* pszWhat) { WriteLnErrToLog(L"CZevlinFinderApp::InitInstance() - vyjimka (%hs), program konci", pszWhat); });
    return nExitCode;
}
