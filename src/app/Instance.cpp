// Process entry: the instance lock, forwarding to the running copy, creating the windows.
#include "app/Instance.h"

#include "core/command/ForwardRecord.h"
#include "core/paths/PathBytes.h"
#include "platform/CommandChannel.h"
#include "platform/InstanceLock.h"
#include "platform/RuntimeDir.h"
#include "platform/TerminationSignals.h"
#include "ui/ErrorBox.h"
#include "ui/Windows.h"
#include "ui/accessories/AccessoryWindows.h"
#include "ui/window/FormOfQarn.h"

#include <QApplication>
#include <QDir>

#include <clocale>
#include <cstdio>

namespace qarn {

namespace {

// Like a sent window message, the second copy waits for the running one to handle it; a copy
// that hangs must not keep it forever.
constexpr int kForwardWaitMs = 60000;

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

QStringList argumentsOf(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << pathFromBytes(argv[i]);
    return args;
}

void warn(const QString& text) {
    std::fprintf(stderr, "qarn-player: %s\n", text.toLocal8Bit().constData());
}

} // namespace

int runPlayer(int argc, char** argv) {
    QString runtimeProblem;
    const QString runtimeDir = userRuntimeDir(&runtimeProblem);
    InstanceLock lock(runtimeDir);
    const QString socketPath =
        runtimeDir.isEmpty() ? QString() : runtimeDir + '/' + QLatin1String(kWindowTitle);

    StartupInputs startup;
    switch (lock.tryAcquire()) {
    case InstanceLock::Result::HeldByAnother: {
        const QString tail = buildCommandTail(argumentsOf(argc, argv), QDir::currentPath());
        // Nobody listening yet (the first copy is still starting): the line is lost.
        sendCommandRecord(socketPath, encodeForwardRecord(tail), kForwardWaitMs);
        return 0;
    }
    case InstanceLock::Result::Acquired:
        startup.socketPath = socketPath;
        break;
    case InstanceLock::Result::Unavailable:
        // Only the lock holder may take the channel; without the lock a copy that did would
        // steal it from the running one. The player still runs, on its own.
        warn(QStringLiteral("no single-instance lock (%1); running without receiving the command "
                            "lines of later starts")
                 .arg(runtimeProblem.isEmpty() ? lock.error() : runtimeProblem));
        break;
    }
    startup.argument = argc > 1 ? pathFromBytes(argv[1]) : QString();
    // Another drive or a .cue image instead of libcdio's default drive.
    startup.cdDevice = pathFromBytes(qgetenv("QARN_CD_DEVICE"));

    QarnApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kWindowTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    // libmpv needs C number formatting; the calculator asks QLocale for the separator.
    std::setlocale(LC_NUMERIC, "C");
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
        QApplication::exec();
    });
    delete AboutQarn;
    deleteAccessoryWindows();
    delete FormOfQarn;
    AboutQarn = nullptr;
    FormOfQarn = nullptr;
    lock.release();
    return 0;
}

} // namespace qarn
