// The Debian package as a user meets it: lintian finds nothing wrong with the .deb that
// scripts/package.sh built, apt installs it with its dependencies, /usr/bin/qarn-player runs with
// a program folder holding what the build's does, a second start forwards its file, the settings
// land in ~/.config/qarn-player, and a purge leaves no file of the package behind.
// Installs system-wide: root only, and never over a copy the machine already has.
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "TestEnv.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qarn::test;

namespace {

const QString kPackage = QStringLiteral("qarn-player");
const QString kProgram = QStringLiteral("/usr/lib/qarn-player/");

// A bound for a hang: apt may download the dependencies, lintian reads the whole package.
constexpr int kToolWaitMs = 15 * 60 * 1000;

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
    if (!p.waitForFinished(kToolWaitMs))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

Run aptGet(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DEBIAN_FRONTEND", "noninteractive");
    // Another apt on the machine is waited for, not failed on.
    return run("apt-get", QStringList{"-y", "-q", "-o", "DPkg::Lock::Timeout=600"} + args, env);
}

bool installed() {
    return run("dpkg-query", {"-W", "-f=${db:Status-Status}", kPackage}).out == "installed";
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestE2ePackage : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
    QString m_deb;
    QStringList m_owned; // what dpkg lists as the package's, read while installed
    bool m_weInstalled = false;

    QProcessEnvironment env() const { return userEnvironment(m_home.path(), m_runtime.path()); }

private slots:
    void initTestCase() {
        if (::geteuid() != 0)
            QSKIP("installs a package system-wide with apt-get: run as root (CI does)");
        if (!haveDisplay())
            QSKIP("needs the test X server");
        if (installed())
            QSKIP("qarn-player is installed on this machine; the test would replace and "
                  "remove it");
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        const QString arch = run("dpkg", {"--print-architecture"}).out.trimmed();
        m_deb = QStringLiteral(QARN_PACKAGE_DIR "/qarn-player_" QARN_VERSION "_%1.deb").arg(arch);
        QVERIFY2(QFile::exists(m_deb), qPrintable(m_deb + " was not built"));
    }

    // A failed step must not leave the package on the machine.
    void cleanupTestCase() {
        if (m_weInstalled && installed())
            aptGet({"remove", "--purge", kPackage});
    }

    void lintianFindsNoErrorOrWarning() {
        const Run lintian = run("lintian", {"--fail-on", "error,warning", m_deb});
        QVERIFY2(lintian.code == 0, qPrintable(lintian.out));
    }

    void aptInstallsItWithItsDependencies() {
        m_weInstalled = true;
        const Run install = aptGet({"install", "--no-install-recommends", m_deb});
        QVERIFY2(install.code == 0 && installed(), qPrintable(install.out));
        m_owned = run("dpkg", {"-L", kPackage}).out.split('\n', Qt::SkipEmptyParts);
        const Run version = run("/usr/bin/qarn-player", {"--version"}, env());
        QCOMPARE(version.out, QString("qarn-player " QARN_VERSION "\n"));
    }

    void laidOutAsDebianExpects() {
        for (const char* path :
             {"/usr/bin/qarn-player", "/usr/share/man/man1/qarn-player.1.gz",
              "/usr/share/applications/org.example.qarn.Player.desktop",
              "/usr/share/metainfo/org.example.qarn.Player.metainfo.xml",
              "/usr/share/mime/packages/org.example.qarn.Player.xml",
              "/usr/share/icons/hicolor/scalable/apps/org.example.qarn.Player.svg",
              "/usr/share/doc/qarn-player/copyright", "/usr/share/doc/qarn-player/changelog.gz"})
            QVERIFY2(m_owned.contains(path), path);
        QCOMPARE(QFileInfo("/usr/bin/qarn-player").canonicalFilePath(), kProgram + "qarn-player");
        QCOMPARE(QFileInfo(kProgram + "thems").canonicalFilePath(),
                 QString("/usr/share/qarn-player/thems"));
        // The program folder holds every file the build's runs with, the themes' pictures too.
        const QStringList installed = programFolderFiles(kProgram);
        for (const QString& name : programFolderFiles(QARN_PROGRAM_DIR))
            QVERIFY2(installed.contains(name), qPrintable(name + " is not installed"));
    }

    void runsForwardsAndKeepsSettingsInTheConfigFolder() {
        QTemporaryDir media;
        const QString wav = writeWav(media.filePath("forwarded.wav"), 3000);
        QProcess first;
        first.setProcessEnvironment(env());
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start("/usr/bin/qarn-player", {});
        QVERIFY(first.waitForStarted());
        QARN_TRY_VERIFY(!visibleWindows(first.processId()).isEmpty(), kPlayerWaitMs);

        const Run second = run("/usr/bin/qarn-player", {wav}, env());
        QCOMPARE(second.code, 0);
        first.terminate(); // closes the window the normal way
        QVERIFY(first.waitForFinished(kPlayerWaitMs));
        QCOMPARE(first.exitCode(), 0);

        // Root could write the program folder; its missing write bit keeps root's settings out.
        const QString folder = m_home.filePath(".config/qarn-player");
        QCOMPARE(modeOf(folder), 0700);
        QVERIFY2(
            readBytes(folder + "/qarn-player.INI").contains("LastFile=" + QFile::encodeName(wav)),
            "the forwarded file is the one open at close");
        QVERIFY(!QFile::exists(kProgram + "qarn-player.INI"));
    }

    void purgeLeavesNoFileOfThePackage() {
        QVERIFY(!m_owned.isEmpty());
        const Run purge = aptGet({"remove", "--purge", kPackage});
        QVERIFY2(purge.code == 0 && !installed(), qPrintable(purge.out));
        QStringList left;
        for (const QString& path : m_owned) {
            const QFileInfo info(path);
            if (path == "/." || (!info.exists() && !info.isSymLink()))
                continue;
            // A folder another package shares stays; the package's own go.
            if (!info.isDir() || info.isSymLink() || run("dpkg-query", {"-S", path}).code != 0)
                left << path;
        }
        QCOMPARE(left, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestE2ePackage)
#include "tst_e2e_package.moc"
