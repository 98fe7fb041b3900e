// A dropped folder's media files: real files only, no link out of the folder, no loop.
#include "TestEnv.h"
#include "platform/FolderWalk.h"

#include <QtTest>

class TestFolderWalk : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString at(const QString& rel) const { return m_dir.path() + '/' + rel; }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        for (const char* f : {"tree/a.wav", "tree/sub/b.mp3", "tree/notes.txt", "outside/o.wav",
                              "outside/deeper/p.wav"}) {
            QVERIFY(QDir().mkpath(QFileInfo(at(f)).path()));
            QFile file(at(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(at("outside"), at("tree/out folder")));
        QVERIFY(QFile::link(at("outside/o.wav"), at("tree/out file.wav")));
        QVERIFY(QFile::link(at("tree/sub"), at("tree/same sub")));
        QVERIFY(QFile::link(at("tree/a.wav"), at("tree/c.wav")));
        QVERIFY(QFile::link("..", at("tree/sub/up")));
        QVERIFY(QFile::link(at("tree"), at("tree link")));
    }

    void walk_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("found");
        // The link to a folder inside comes first in name order, so its files come through it;
        // the folder itself is not entered again.
        QTest::newRow("links stay inside, loops end")
            << "tree" << QStringList{"tree/a.wav", "tree/c.wav", "tree/same sub/b.mp3"};
        QTest::newRow("a dropped link is the tree")
            << "tree link"
            << QStringList{"tree link/a.wav", "tree link/c.wav", "tree link/same sub/b.mp3"};
        QTest::newRow("a sub-folder: the link up leads out")
            << "tree/sub" << QStringList{"tree/sub/b.mp3"};
    }
    void walk() {
        QFETCH(QString, folder);
        QFETCH(QStringList, found);
        QStringList expected;
        for (const QString& f : found)
            expected << at(f);
        QCOMPARE(qarn::mediaFilesUnder(at(folder)), expected);
    }

    // /proc/self/cwd leads back into the real tree: the walk never enters /proc.
    void pseudoFileSystemsAreNotEntered() {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(at("tree")));
        const QStringList found = qarn::mediaFilesUnder("/proc/self", 1);
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(found, QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folder_walk.moc"
