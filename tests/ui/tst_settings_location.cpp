// Where the window keeps its settings and "Last.qpl": in the user's configuration folder when the
// program folder is read-only, made private at the first close; a place that cannot be written
// gives the save error and loses nothing that was there.
#include "Boxes.h"
#include "MediaFixtures.h"
#include "TestEnv.h"
#include "core/paths/ProgramDir.h"
#include "core/paths/SettingsDir.h"
#include "core/playlist/PlaylistModel.h"
#include "platform/PlayerFiles.h"
#include "platform/SettingsFolder.h"
#include "ui/window/FormOfQarn.h"

#include <QAction>
#include <QCloseEvent>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root writes through any mode, so for root a read-only folder is a read-only bind mount, made in
// the test's own mount namespace (entered in main, before any thread starts).
bool g_ownMounts = false;

bool makeReadOnly(const QString& dir) {
    const QByteArray path = QFile::encodeName(dir);
    if (::geteuid() != 0)
        return ::chmod(path.constData(), 0555) == 0;
    // A read-only bind of the folder onto itself keeps what is in it.
    return g_ownMounts &&
           ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestSettingsLocation : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFormOfQarn> w;

    QString program() const { return m_dir->filePath("program"); }
    QString config() const { return m_dir->filePath("config/qarn-player"); }
    void create() {
        w = std::make_unique<TFormOfQarn>(qarn::StartupInputs{});
        QTRY_VERIFY_WITH_TIMEOUT(!w->startupPending(), qarn::test::kStartupWaitMs);
    }
    void closeWindow() {
        QCloseEvent e;
        QCoreApplication::sendEvent(w.get(), &e);
        w.reset();
    }

private slots:
    void initTestCase() { qarn::test::prepareWindowTests(); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(program()));
        qarn::setProgramDir(program());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
        qarn::test::shownBoxes().clear();
    }
    void cleanup() {
        w.reset();
        for (const QString& d : {program(), config()}) {
            if (g_ownMounts)
                ::umount2(QFile::encodeName(d).constData(), MNT_DETACH);
            ::chmod(QFile::encodeName(d).constData(), 0755);
        }
        qarn::setSettingsDir(QString());
        qarn::setProgramDir(QString());
    }

    void readOnlyProgramFolderKeepsSettingsInTheConfigFolder() {
        if (!makeReadOnly(program()))
            QSKIP("cannot make a read-only folder here");
        qarn::setSettingsDir(qarn::chooseSettingsDir(program()));
        QCOMPARE(qarn::settingsDir(), config());
        const QString wav = qarn::test::writeWav(m_dir->filePath("a.wav"), 500);

        create();
        w->Repeat->setChecked(true);
        w->Saveplaylistonexit1->setChecked(true);
        w->Playlist->AppendPath(wav);
        const QStringList list = w->PathList();
        QVERIFY(list.contains(wav));
        closeWindow();
        QVERIFY(qarn::test::shownBoxes().isEmpty());
        QCOMPARE(modeOf(config()), 0700);
        QCOMPARE(qarn::readQpl(config() + "/Last.qpl"), list);
        QCOMPARE(QDir(config()).entryList({"*.INI"}).size(), 1); // the program's name with .INI
        QCOMPARE(QDir(program()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

        // Read back from there at the next start.
        create();
        QVERIFY(w->Repeat->isChecked());
        QCOMPARE(w->PathList(), list);
    }

    void aPlaceThatCannotBeWrittenGivesTheSaveError_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("config folder is a file") << "file";
        QTest::newRow("config folder is read-only") << "read-only";
    }
    void aPlaceThatCannotBeWrittenGivesTheSaveError() {
        QFETCH(QString, kind);
        const QString ini = config() + '/' + QCoreApplication::applicationName() + ".INI";
        if (kind == "file") {
            QVERIFY(QDir().mkpath(m_dir->filePath("config")));
            qarn::test::writeBytes(config(), "not a folder");
        } else {
            QVERIFY(QDir().mkpath(config()));
            qarn::test::writeBytes(ini, "[Init]\nRepeat=1\n");
            if (!makeReadOnly(config()))
                QSKIP("cannot make a read-only folder here");
        }
        qarn::setSettingsDir(config());
        create();
        w->Randomplay1->setChecked(true);
        closeWindow();
        QCOMPARE(qarn::test::shownBoxes(), QStringList{"Error of saving settings"});
        // Nothing was written anywhere else, and what was there is as it was.
        QCOMPARE(QDir(program()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        QFile f(kind == "file" ? config() : ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray(kind == "file" ? "not a folder" : "[Init]\nRepeat=1\n"));
    }
};

int main(int argc, char** argv) {
    // A private mount namespace whose mounts do not reach the host's.
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0)
        g_ownMounts = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QApplication app(argc, argv);
    TestSettingsLocation t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_settings_location.moc"
