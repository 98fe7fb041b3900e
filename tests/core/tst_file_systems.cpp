// Which mounts hold real files, and which paths lie inside a dropped tree.
#include "core/paths/FileSystems.h"

#include <QtTest>

class TestFileSystems : public QObject {
    Q_OBJECT
private slots:
    // Each line gives major:minor in its third field and the type after " - "; proc, sysfs,
    // devtmpfs, devpts and cgroup2 count, while ext4 and tmpfs, device 0:27, do not. The garbage
    // line and the "x:y" device are skipped without an error.
    void pseudoFileSystemsFromMountInfo() {
        const QByteArray mountInfo = "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                                     "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
                                     "23 27 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw\n"
                                     "26 23 0:24 / /dev/pts rw shared:3 - devpts devpts rw\n"
                                     "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                                     "30 25 0:27 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
                                     "41 31 0:38 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
                                     "garbage line\n"
                                     "50 27 x:y / /bad rw - proc proc rw\n";
        // Devices are compared as major and minor pairs in a set, so order does not matter.
        const QSet<qarn::DeviceNumber> expected{{0, 20}, {0, 21}, {0, 6}, {0, 24}, {0, 38}};
        QCOMPARE(qarn::pseudoFileSystemDevices(mountInfo), expected);
    }

    // A root only contains a path when the prefix ends at a slash: "/m/album 2" shares the text
    // but not the tree. The root "/" contains every absolute path, and an empty path is inside
    // nothing.
    void insideTree_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::newRow("the root itself") << "/m/album"
                                         << "/m/album" << true;
        QTest::newRow("below") << "/m/album"
                               << "/m/album/cd 1/a.mp3" << true;
        QTest::newRow("a sibling sharing the prefix") << "/m/album"
                                                      << "/m/album 2/a.mp3" << false;
        QTest::newRow("above") << "/m/album"
                               << "/m" << false;
        QTest::newRow("elsewhere") << "/m/album"
                                   << "/proc/1/cwd" << false;
        QTest::newRow("under /") << "/"
                                 << "/proc/1/cwd" << true;
        QTest::newRow("nothing") << "/m/album"
                                 << "" << false;
    }
    void insideTree() {
        QFETCH(QString, root);
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QCOMPARE(qarn::isInsideTree(root, path), inside);
    }
};

// Runs with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestFileSystems)
#include "tst_file_systems.moc"
