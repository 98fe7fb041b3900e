// The installed player: cmake --install into a prefix of the test's own, the program folder
// holding what the build's runs from (its data under share/), the menu entry and AppStream data
// valid, the link on the path running the real program, whose settings then live
// in the user's configuration folder, a second start through the link forwarding its file, and
// scripts/uninstall.sh leaving no file behind.
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "TestEnv.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace qarn::test;

namespace {

const QString kBuild = QStringLiteral(QARN_PROGRAM_DIR "/..");
const QString kAppId = QStringLiteral("org.example.qarn.Player");

// Exit code and both outputs of a command that must end within a minute.
struct Run {
    int code = -1;
    QString out;
};
Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {}) {
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

QStringList filesUnder(const QString& dir) {
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

bool isElf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4) == "\x7f"
                                                       "ELF";
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestE2eInstall : public QObject {
    Q_OBJECT
    QTemporaryDir m_prefix;
    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
    QString m_manifest;

    QString prefix() const { return m_prefix.path(); }
    QProcessEnvironment env() const { return userEnvironment(m_home.path(), m_runtime.path()); }

private slots:
    // The build's own manifest is put back: the test's install must not make a developer's
    // uninstall forget an earlier one.
    void initTestCase() {
        if (!haveDisplay())
            QSKIP("needs the test X server");
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        const QString manifest = kBuild + "/install_manifest.txt";
        const QString saved = m_home.filePath("saved_manifest.txt");
        const bool hadOne = QFile::exists(manifest) && QFile::copy(manifest, saved);
        const Run install = run("cmake", {"--install", kBuild, "--prefix", prefix()});
        m_manifest = m_runtime.filePath("install_manifest.txt");
        QVERIFY(QFile::copy(manifest, m_manifest));
        QFile::remove(manifest);
        if (hadOne)
            QVERIFY(QFile::rename(saved, manifest));
        QVERIFY2(install.code == 0, qPrintable(install.out));
    }

    // What a failed uninstall left: the program folder has no write bit.
    void cleanupTestCase() { removeTree(prefix()); }

    void installedLayout() {
        const QString lib = prefix() + "/lib/qarn-player/";
        for (const char* name :
             {"qarn-player", "libqarn-player.so", "libqarn-media.so", "qarn-probe", "HelpEng.txt",
              "HelpRus.txt", "samples/OdeToJoy.mid"})
            QVERIFY2(QFile::exists(lib + name), name);
        QCOMPARE(QFileInfo(prefix() + "/bin/qarn-player").symLinkTarget(), lib + "qarn-player");
        for (const char* size : {"16x16", "32x32", "48x48", "128x128", "256x256"})
            QVERIFY(QFile::exists(prefix() + "/share/icons/hicolor/" + size + "/apps/" + kAppId +
                                  ".png"));
        QVERIFY(QFile::exists(prefix() + "/share/icons/hicolor/scalable/apps/" + kAppId + ".svg"));
        QVERIFY(QFile::exists(prefix() + "/share/mime/packages/" + kAppId + ".xml"));
        // No write bit: the installed copy keeps its settings elsewhere, also for root.
        QCOMPARE(modeOf(lib) & 0222, 0);
        // The data is architecture-independent: it lies under share/, reached from the folder.
        QCOMPARE(QFileInfo(lib + "thems").canonicalFilePath(),
                 QFileInfo(prefix() + "/share/qarn-player/thems").canonicalFilePath());
    }

    // Every file the build's program folder runs with is installed, the data byte for byte
    // (the binaries' run paths are rewritten on install).
    void installedFolderHoldsWhatTheBuildRunsFrom() {
        const QString lib = prefix() + "/lib/qarn-player/";
        const QStringList built = programFolderFiles(QARN_PROGRAM_DIR);
        QVERIFY(built.contains("thems/default/play.bmp"));
        const QStringList installed = programFolderFiles(lib);
        for (const QString& name : built) {
            QVERIFY2(installed.contains(name), qPrintable(name + " is not installed"));
            const QString source = QARN_PROGRAM_DIR "/" + name;
            if (!isElf(source))
                QVERIFY2(readBytes(lib + name) == readBytes(source), qPrintable(name));
        }
        QCOMPARE(installed, built);
    }

    void desktopFilesValidate() {
        const Run desktop =
            run("desktop-file-validate", {prefix() + "/share/applications/" + kAppId + ".desktop"});
        QVERIFY2(desktop.code == 0 && desktop.out.isEmpty(), qPrintable(desktop.out));
        const Run meta =
            run("appstreamcli",
                {"validate", "--no-net", prefix() + "/share/metainfo/" + kAppId + ".metainfo.xml"});
        QVERIFY2(meta.code == 0, qPrintable(meta.out));
    }

    void helpAndVersionThroughTheLink() {
        const Run version = run(prefix() + "/bin/qarn-player", {"--version"}, env());
        QCOMPARE(version.code, 0);
        QCOMPARE(version.out, QString("qarn-player " QARN_VERSION "\n"));
        const Run help = run(prefix() + "/bin/qarn-player", {"--help"}, env());
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.startsWith("Usage: qarn-player"));
        // Neither took the lock nor made a settings folder.
        QVERIFY(!QFile::exists(m_home.filePath(".config")));
    }

    void runsForwardsAndKeepsSettingsInTheConfigFolder() {
        QTemporaryDir media;
        const QString wav = writeWav(media.filePath("forwarded.wav"), 3000);
        QProcess first;
        first.setProcessEnvironment(env());
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(prefix() + "/bin/qarn-player", {});
        QVERIFY(first.waitForStarted());
        QARN_TRY_VERIFY(!visibleWindows(first.processId()).isEmpty(), kPlayerWaitMs);

        const Run second = run(prefix() + "/bin/qarn-player", {wav}, env());
        QCOMPARE(second.code, 0);
        first.terminate(); // closes the window the normal way
        QVERIFY(first.waitForFinished(kPlayerWaitMs));
        QCOMPARE(first.exitCode(), 0);

        const QString folder = m_home.filePath(".config/qarn-player");
        QCOMPARE(modeOf(folder), 0700);
        QFile ini(folder + "/qarn-player.INI");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY2(ini.readAll().contains("LastFile=" + QFile::encodeName(wav)),
                 "the forwarded file is the one open at close");
        QVERIFY(!QFile::exists(prefix() + "/lib/qarn-player/qarn-player.INI"));
    }

    void uninstallLeavesNothing() {
        const Run un = run("bash", {QARN_SOURCE_DIR "/scripts/uninstall.sh", m_manifest}, env());
        QVERIFY2(un.code == 0, qPrintable(un.out));
        QCOMPARE(filesUnder(prefix()), QStringList());
        QVERIFY(!QFileInfo::exists(prefix() + "/lib/qarn-player"));
        QVERIFY(!QFileInfo::exists(prefix() + "/share/icons/hicolor/16x16"));
    }
};

QTEST_GUILESS_MAIN(TestE2eInstall)
#include "tst_e2e_install.moc"
