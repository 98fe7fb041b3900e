// The player: the application, the five windows and the event loop.
#include "app/Instance.h"

#include "core/command/ForwardRecord.h"
#include "core/display/DisplayChoice.h"
#include "core/paths/PathBytes.h"
#include "core/paths/ProgramDir.h"
#include "core/paths/SettingsDir.h"
#include "platform/SettingsFolder.h"
#include "platform/TerminationSignals.h"
#include "ui/ErrorBox.h"
#include "ui/Windows.h"
#include "ui/accessories/AccessoryWindows.h"
#include "ui/mpris/Mpris.h"
#include "ui/window/FormOfQarn.h"

#include <QApplication>
#include <QTimer>

#include <clocale>

namespace qarn {

namespace {

// Exceptions that escape an event handler are shown and the loop goes on.
class QarnApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override {
        bool result = false;
        guarded([&] { result = QApplication::notify(receiver, e); });
        return result;
    }
};

constexpr int kMprisDelayMs = 300;

} // namespace

int runPlayer(int argc, char** argv, const char* socketPath) {
    StartupInputs startup;
    startup.socketPath = pathFromBytes(socketPath ? socketPath : "");
    startup.argument = argc > 1 ? pathFromBytes(argv[1]) : QString();
    // Another drive or a .cue image instead of libcdio's default drive.
    startup.cdDevice = pathFromBytes(qgetenv("QARN_CD_DEVICE"));

    const QByteArray platform =
        chosenPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE"),
                       qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QarnApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kWindowTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    // libmpv needs C number formatting; the calculator asks QLocale for the separator.
    std::setlocale(LC_NUMERIC, "C");
    // Decided once: a save that fails later says so instead of trying somewhere else.
    setSettingsDir(chooseSettingsDir(programDir()));
    // A session that ends, or Ctrl+C in a terminal, closes the main window the normal way, so
    // the settings are written and the system volume is put back.
    onTerminationSignals(&app, [] {
        if (FormOfQarn)
            FormOfQarn->close();
        else
            QCoreApplication::quit();
    });

    guarded([&] {
        FormOfQarn = new TFormOfQarn(startup);
        AboutQarn = new TAboutQarn;
        FormOfQarn->show();
        // The media keys come a moment after the window: the bus costs the start nothing.
        QTimer::singleShot(kMprisDelayMs, FormOfQarn, [] { Mpris::start(FormOfQarn); });
        QApplication::exec();
    });
    delete AboutQarn;
    deleteAccessoryWindows();
    delete FormOfQarn;
    AboutQarn = nullptr;
    FormOfQarn = nullptr;
    return 0;
}

} // namespace qarn
