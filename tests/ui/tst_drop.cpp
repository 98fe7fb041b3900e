// Files and folders dropped on the real window: the open command's steps in the drag's order, a
// folder's media files in name order, the drop finished before any of it is done, and drops
// that carry nothing the player can take.
#include "Boxes.h"
#include "MediaFixtures.h"
#include "TestEnv.h"
#include "core/paths/PathBytes.h"
#include "core/paths/ProgramDir.h"
#include "core/playlist/PlaylistModel.h"
#include "media/MediaDevice.h"
#include "platform/PlayerFiles.h"
#include "ui/window/FormOfQarn.h"

#include <QDropEvent>
#include <QMimeData>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket file exists but cannot be opened for reading, also by root.
bool makeSocketFile(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    if (fd < 0 || size_t(p.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

QUrl urlOf(const QString& s) {
    return s.contains("://") ? QUrl(s) : QUrl::fromLocalFile(s);
}

} // namespace

class TestDrop : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFormOfQarn> w;
    bool m_finishedFirst = false; // the last drop returned before it changed anything

    QString dir() const { return m_dir->path(); }
    QString at(const QString& rel) const { return dir() + '/' + rel; }
    // Drops the addresses on the window as a file manager would; true when it was taken. The
    // drop returns before the files are added or any box is shown: the drag source is told at
    // once. What the drop does then runs from the event loop.
    bool drop(const QList<QUrl>& urls) {
        const QStringList before = w->PathList();
        QMimeData data;
        data.setUrls(urls);
        const QPoint centre = w->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent e(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &e);
        m_finishedFirst = w->PathList() == before && qarn::test::shownBoxes().isEmpty();
        QCoreApplication::sendPostedEvents();
        return e.isAccepted();
    }

private slots:
    void initTestCase() { qarn::test::prepareWindowTests(); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        qarn::setProgramDir(dir());
        qarn::test::shownBoxes().clear();
        w = std::make_unique<TFormOfQarn>(qarn::StartupInputs{});
        QTRY_VERIFY_WITH_TIMEOUT(!w->startupPending(), qarn::test::kStartupWaitMs);
        w->Playlist->ClearPlaylist();
        w->Playlist->AppendPath("/already/there.wav");
        // The tree the rows below drop from.
        for (const char* f : {"a.wav", "b.wav", "album/B song.wav", "album/a song.WAV",
                              "album/cover.jpg", "album/disc 2/c.wav"}) {
            QVERIFY(QDir().mkpath(QFileInfo(at(f)).path()));
            qarn::test::writeWav(at(f), 300);
        }
        qarn::writeQpl(at("album/list.qpl"), {at("b.wav")});
        QVERIFY(QFile::link("..", at("album/disc 2/loop")));
        QVERIFY(QFile::link(at("album"), at("album/again")));
        QVERIFY(QDir().mkpath(at("empty")));
        qarn::writeQpl(at("empty.qpl"), {});
        qarn::test::writeBytes(at("bad.mp3"), QByteArray(4096, '\x5A'));
        QVERIFY(makeSocketFile(at("socket.wav")));
    }
    void cleanup() {
        w.reset();
        qarn::setProgramDir(QString());
    }

    void droppedFilesAndFolders_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<bool>("plays"); // the first added entry, as the open dialog starts it
        QTest::addColumn<QString>("message");
        QTest::newRow("files in the drag's order")
            << QStringList{"a.wav", "b.wav"} << QStringList{"a.wav", "b.wav"} << true << "";
        // Name order with case folded; a link back to a folder entered already adds nothing.
        QTest::newRow("folder, recursive, in name order")
            << QStringList{"album"}
            << QStringList{"album/a song.WAV", "album/B song.wav", "album/disc 2/c.wav"} << true
            << "";
        // The link back up leads out of the dropped folder: not followed.
        QTest::newRow("a folder with a link out, then a file")
            << QStringList{"album/disc 2", "a.wav"} << QStringList{"album/disc 2/c.wav", "a.wav"}
            << true << "";
        QTest::newRow("playlist imported as from the dialog")
            << QStringList{"album/list.qpl"} << QStringList{"b.wav"} << true << "";
        QTest::newRow("unreadable file added, nothing plays, nothing said")
            << QStringList{"socket.wav"} << QStringList{"socket.wav"} << false << "";
        QTest::newRow("other addresses left out")
            << QStringList{"https://example.org/x.mp3", "a.wav", "ftp://h/y.wav"}
            << QStringList{"a.wav"} << true << "";
        QTest::newRow("empty folder: nothing added, and said")
            << QStringList{"empty"} << QStringList{} << false
            << "Nothing to add: no media files found";
        QTest::newRow("empty playlist: nothing added, and said")
            << QStringList{"empty.qpl"} << QStringList{} << false
            << "Nothing to add: no media files found";
        QTest::newRow("damaged file: added, the box after the drop")
            << QStringList{"bad.mp3"} << QStringList{"bad.mp3"} << false
            << "Error!Cann't play file";
    }
    void droppedFilesAndFolders() {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, added);
        QFETCH(bool, plays);
        QFETCH(QString, message);
        QList<QUrl> urls;
        for (const QString& d : dropped)
            urls << urlOf(d.contains("://") ? d : at(d));
        QVERIFY(drop(urls));
        QVERIFY(m_finishedFirst);
        QStringList want{"/already/there.wav"};
        for (const QString& a : added)
            want << at(a);
        QCOMPARE(w->PathList(), want);
        QCOMPARE(w->IsPlaying, plays);
        if (plays)
            QCOMPARE(w->MediaPlayer1->FileName(), want[1]);
        QCOMPARE(qarn::test::shownBoxes(),
                 message.isEmpty() ? QStringList{} : QStringList{message});
    }

    void dropsWithNothingToTakeAreRefused() {
        QVERIFY(!drop({QUrl("https://example.org/a.mp3")}));
        QVERIFY(!drop({QUrl::fromLocalFile(at("missing.wav"))}));
        QMimeData text;
        text.setText("a.wav");
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(w->PathList(), QStringList{"/already/there.wav"});
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    // Ten thousand at once go in as one block, in order, and the first dropped plays.
    void tenThousandFiles() {
        QList<QUrl> urls{QUrl::fromLocalFile(at("a.wav"))};
        QVERIFY(QDir().mkpath(at("many")));
        for (int i = 0; i < 10000; ++i) {
            const QString f = at(QStringLiteral("many/%1.mp3").arg(i, 5, 10, QChar('0')));
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            urls << QUrl::fromLocalFile(f);
        }
        QVERIFY(drop(urls));
        QCOMPARE(w->PathList().size(), 1 + 10001);
        QCOMPARE(w->PathList().at(1), at("a.wav"));
        QCOMPARE(w->PathList().last(), at("many/09999.mp3"));
        QCOMPARE(w->MediaPlayer1->FileName(), at("a.wav"));
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    // The address's own bytes: a name that is not UTF-8 names its file.
    void nameThatIsNotUtf8() {
        const QString name = qarn::pathFromBytes(QByteArray("\xEF\xE5\xF1\xED\xFF.wav"));
        QVERIFY(::rename(QFile::encodeName(at("a.wav")).constData(),
                         qarn::pathToBytes(at(name)).constData()) == 0);
        QVERIFY(drop({QUrl(QStringLiteral("file://%1/%EF%E5%F1%ED%FF.wav")
                               .arg(QString::fromLatin1(QUrl::toPercentEncoding(dir(), "/"))))}));
        QCOMPARE(w->PathList(), (QStringList{"/already/there.wav", at(name)}));
        QVERIFY(w->IsPlaying);
    }
};

QTEST_MAIN(TestDrop)
#include "tst_drop.moc"
