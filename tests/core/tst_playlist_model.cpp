// Tests of the path parts and the playlist model.
#include "TestEnv.h"
#include "core/paths/PathBytes.h"
#include "core/paths/PathParts.h"
#include "core/playlist/PlaylistModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace qarn;

namespace {

// Every path gets its own folder and file name, e.g. n = 2 gives /music/dir0/track0.mp3 and
// /music/dir1/track1.mp3, so a wrong row shows up as a wrong name.
QStringList numberedPaths(int n) {
    QStringList paths;
    for (int i = 0; i < n; ++i)
        paths << QStringLiteral("/music/dir%1/track%1.mp3").arg(i);
    return paths;
}

// Each listed row becomes its own one-cell range, so the rows keep the order and gaps they are
// given in.
QItemSelection rowsSelection(const PlaylistModel& model, const QList<int>& rows) {
    QItemSelection selection;
    for (int row : rows)
        selection.select(model.index(row, 0), model.index(row, 0));
    return selection;
}

// Fails unless every row shows the file name of the path at the same index.
void verifyAligned(const PlaylistModel& model) {
    // Counts are compared first, so the loop below only indexes paths that exist.
    QCOMPARE(model.rowCount(), model.PathList().size());
    for (int i = 0; i < model.rowCount(); ++i) {
        QCOMPARE(model.data(model.index(i, 0), PlaylistModel::kPathRole).toString(),
                 model.PathList().at(i));
        QCOMPARE(model.data(model.index(i, 0)).toString(), fileNameOf(model.PathList().at(i)));
    }
}

} // namespace

class PlaylistModelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::ensurePrivateRuntimeDir(); }

    // The rows pin down the rules. Only '/' separates folders, and the folder keeps its trailing
    // slash. The extension starts at the last dot of the name alone and keeps the dot and the
    // case. A name that is just a dot and letters counts wholly as extension.
    void pathParts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("folder");
        QTest::newRow("full path") << "/music/a.mp3"
                                   << "a.mp3"
                                   << ".mp3"
                                   << "/music/";
        QTest::newRow("no folder") << "a.mp3"
                                   << "a.mp3"
                                   << ".mp3"
                                   << "";
        QTest::newRow("last dot counts") << "/x/a.tar.gz"
                                         << "a.tar.gz"
                                         << ".gz"
                                         << "/x/";
        QTest::newRow("dot only in folder") << "/x.d/track"
                                            << "track"
                                            << ""
                                            << "/x.d/";
        QTest::newRow("capitals kept") << "/x/List.QPL"
                                       << "List.QPL"
                                       << ".QPL"
                                       << "/x/";
        QTest::newRow("hidden file") << "/x/.qpl"
                                     << ".qpl"
                                     << ".qpl"
                                     << "/x/";
        // A path ending in a slash has an empty name and extension, and its whole text is the
        // folder.
        QTest::newRow("ends in slash") << "/x/y/"
                                       << ""
                                       << ""
                                       << "/x/y/";
        QTest::newRow("colon is no separator") << "C:a.mp3"
                                               << "C:a.mp3"
                                               << ".mp3"
                                               << "";
        QTest::newRow("backslash is no separator") << "a\\b.mp3"
                                                   << "a\\b.mp3"
                                                   << ".mp3"
                                                   << "";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    void pathParts() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, folder);
        QCOMPARE(fileNameOf(path), name);
        QCOMPARE(extensionOf(path), extension);
        QCOMPARE(folderOf(path), folder);
    }

    // Names are bytes: what is not UTF-8 comes back byte for byte and shows as U+FFFD.
    void pathBytesRoundTrip_data() {
        // Invalid UTF-8 turns into one U+FFFD per rejected byte here: the two bytes of the
        // overlong row give two, and the three bytes of the encoded surrogate give three.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("/m/a.mp3") << "/m/a.mp3";
        QTest::newRow("utf-8") << QByteArray("/m/\xd0\x9f.mp3") << QString::fromUtf8("/m/П.mp3");
        QTest::newRow("windows-1251") << QByteArray("/m/\xcf\xf0.mp3") << "/m/\uFFFD\uFFFD.mp3";
        // A sequence cut off by the end of the data shows as a single U+FFFD.
        QTest::newRow("cut sequence") << QByteArray("/\xd0") << "/\uFFFD";
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << "\uFFFD\uFFFD";
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80") << "\uFFFD\uFFFD\uFFFD";
        QTest::newRow("emoji") << QByteArray("\xf0\x9f\x8e\xb5") << QString::fromUtf8("🎵");
    }
    // The bytes must come back exactly from the QString even where they are not UTF-8. Only the
    // displayed form replaces them.
    void pathBytesRoundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString path = pathFromBytes(bytes);
        QCOMPARE(pathToBytes(path), bytes);
        QCOMPARE(displayablePath(path), shown);
    }

    // A name of 2^20 characters is cut to kMaxShownName characters ending in an ellipsis (U+2026),
    // while the path role still returns it whole. The short second row checks that the cut does
    // not spill over.
    void longNamesAreShownShort() {
        PlaylistModel model;
        const QString huge = "/m/" + QString(1 << 20, u'x');
        model.AppendPath(huge);
        model.AppendPath("/m/a.mp3");
        const QString shown = model.data(model.index(0, 0)).toString();
        QCOMPARE(shown.size(), PlaylistModel::kMaxShownName);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QCOMPARE(model.data(model.index(0, 0), PlaylistModel::kPathRole).toString(), huge);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("a.mp3"));
    }

    // Each row gives the starting paths, the rows to select and the paths that must remain
    // afterwards.
    void deleteSelectedKeepsPathsAndNamesAligned_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("remaining");
        const QStringList five = {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/d.mp3", "/m/e.mp3"};
        QTest::newRow("1 and 3 of five")
            << five << QList<int>{1, 3} << QStringList{"/m/a.mp3", "/m/c.mp3", "/m/e.mp3"};
        QTest::newRow("nothing selected") << five << QList<int>{} << five;
        QTest::newRow("all") << five << QList<int>{0, 1, 2, 3, 4} << QStringList{};
        // The rows are listed out of order, so deletion must not depend on ascending selection.
        QTest::newRow("first and last")
            << five << QList<int>{4, 0} << QStringList{"/m/b.mp3", "/m/c.mp3", "/m/d.mp3"};
        // The row is removed by position, not by path: the second /m/a.mp3 stays.
        QTest::newRow("same file twice") << QStringList{"/m/a.mp3", "/n/a.mp3", "/m/a.mp3"}
                                         << QList<int>{0} << QStringList{"/n/a.mp3", "/m/a.mp3"};
        // Builds a 200-entry case in which the 100 odd rows are selected and the even paths
        // remain.
        QStringList evens;
        QList<int> odds;
        const QStringList many = numberedPaths(200);
        for (int i = 0; i < 200; ++i) {
            if (i % 2)
                odds.append(i);
            else
                evens.append(many.at(i));
        }
        QTest::newRow("100 scattered of 200") << many << odds << evens;
    }
    void deleteSelectedKeepsPathsAndNamesAligned() {
        QFETCH(QStringList, paths);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, remaining);
        PlaylistModel model;
        for (const QString& path : paths)
            model.AppendPath(path);
        // The return value is the number of rows removed, e.g. 5 - 3 = 2 for the first row.
        QCOMPARE(model.DeleteSelectedEntries(rowsSelection(model, selected)),
                 paths.size() - remaining.size());
        QCOMPARE(model.PathList(), remaining);
        // Checks the displayed names against the remaining paths as well as the paths alone.
        verifyAligned(model);
    }

    // The caret follows its entry, or moves to the next one left when its entry goes.
    void deleteSelectedMovesCaret_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("expected");
        // Two rows above the caret go, so its entry moves from 3 to 1.
        QTest::newRow("caret entry kept, rows above go") << QList<int>{0, 1} << 3 << 1;
        QTest::newRow("caret entry kept, rows below go") << QList<int>{4} << 2 << 2;
        // With rows 2 and 3 gone, the old row 4 slides down to index 2 and takes the caret.
        QTest::newRow("caret entry goes") << QList<int>{2, 3} << 2 << 2;
        // Nothing follows the deleted rows, so the caret lands on the last remaining row, 2.
        QTest::newRow("caret entry and all after go") << QList<int>{3, 4} << 4 << 2;
        // Once the list is empty the caret is -1.
        QTest::newRow("everything goes") << QList<int>{0, 1, 2, 3, 4} << 1 << -1;
        QTest::newRow("no caret") << QList<int>{1} << -1 << -1;
    }
    void deleteSelectedMovesCaret() {
        QFETCH(QList<int>, selected);
        QFETCH(int, caret);
        QFETCH(int, expected);
        PlaylistModel model;
        model.appendBlock(numberedPaths(5));
        // The caret is passed by pointer and rewritten in place.
        model.DeleteSelectedEntries(rowsSelection(model, selected), &caret);
        QCOMPARE(caret, expected);
    }

    // Many scattered rows must not cost one notification each.
    void deleteManyScatteredRowsResetsOnce() {
        PlaylistModel model;
        model.appendBlock(numberedPaths(10000));
        QList<int> rows;
        for (int i = 0; i < 10000; i += 2)
            rows << i;
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QCOMPARE(model.DeleteSelectedEntries(rowsSelection(model, rows)), 5000);
        // A single rowsRemoved or a single modelReset both pass. Only the total count of one is
        // required.
        QCOMPARE(removed.count() + reset.count(), 1);
        // Removing all even rows leaves the old row 1 at the top.
        QCOMPARE(model.entry(0), QStringLiteral("/music/dir1/track1.mp3"));
        verifyAligned(model);
    }

    // Indexes from another model, even with matching row numbers, must remove nothing.
    void selectionOutsideListIsIgnored() {
        PlaylistModel model;
        model.appendBlock(numberedPaths(3));
        PlaylistModel other;
        other.appendBlock(numberedPaths(3));
        QItemSelection selection;
        selection.select(other.index(0, 0), other.index(2, 0));
        QCOMPARE(model.DeleteSelectedEntries(selection), 0);
        QCOMPARE(model.count(), 3);
    }

    void stepsKeepListsAligned() {
        PlaylistModel model;
        // A single append and a block append must emit one rowsInserted each, whatever the block
        // size.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.AppendPath("/m/a.mp3");
        model.appendBlock({"/m/b.mp3", "", "/m/ c .mp3"});
        QCOMPARE(inserted.count(), 2);
        // rowsInserted carries parent, first and last. The block of three lands at rows 1 to 3.
        QCOMPARE(inserted.at(1).at(1).toInt(), 1);
        QCOMPARE(inserted.at(1).at(2).toInt(), 3);
        // An empty path shows an empty name, and blanks around a name are kept as they are.
        QCOMPARE(model.data(model.index(2, 0)).toString(), QString());
        QCOMPARE(model.data(model.index(3, 0)).toString(), QStringLiteral(" c .mp3"));
        verifyAligned(model);

        // Removing row 1 must take out /m/b.mp3, and the empty entry must stay in place.
        model.RemoveEntry(1);
        QCOMPARE(model.PathList(), (QStringList{"/m/a.mp3", "", "/m/ c .mp3"}));
        verifyAligned(model);

        // replaceAll swaps the whole list, then ClearPlaylist leaves no rows and no paths.
        model.replaceAll({"/x/y.wav"});
        QCOMPARE(model.PathList(), QStringList{"/x/y.wav"});
        verifyAligned(model);

        model.ClearPlaylist();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.PathList().isEmpty());
    }

    // Only the current entry carries the mark a reader says, and it stays on that entry.
    void currentMarkFollowsItsEntry() {
        PlaylistModel model;
        model.appendBlock(numberedPaths(5));
        model.setCurrentMark(QStringLiteral("current"));
        // Collects every row whose accessible description is set, which should be at most the one
        // current row.
        auto marked = [&] {
            QList<int> rows;
            for (int r = 0; r < model.rowCount(); ++r)
                if (model.data(model.index(r), Qt::AccessibleDescriptionRole).isValid())
                    rows << r;
            return rows;
        };
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.markCurrent(3);
        QCOMPARE(marked(), QList<int>{3});
        QCOMPARE(model.data(model.index(3), Qt::AccessibleDescriptionRole).toString(), "current");
        model.markCurrent(1);
        QCOMPARE(marked(), QList<int>{1});
        QCOMPARE(changed.count(), 3); // on 3; off 3, on 1
        const QString entry = model.entry(1);
        // Removing a row above the marked entry moves the mark with it, from 1 to 0.
        model.RemoveEntry(0);
        QCOMPARE(marked(), QList<int>{0});
        QCOMPARE(model.entry(0), entry);
        // Appending below leaves the mark where it is.
        model.AppendPath("/m/new.mp3");
        QCOMPARE(marked(), QList<int>{0});
        // Removing the marked entry itself clears the mark rather than passing it to a neighbour.
        model.RemoveEntry(0);
        QCOMPARE(marked(), QList<int>{});
        model.markCurrent(2);
        // Replacing the list drops the mark set just before.
        model.replaceAll({"/x/y.wav"});
        QCOMPARE(marked(), QList<int>{});
        model.markCurrent(7); // outside the list: none
        // markedRow reports -1 when no row carries the mark.
        QCOMPARE(model.markedRow(), -1);
    }

    // Both bounds of a two-entry list: -1 below the start and 2 just past the end.
    void indexOutsideListThrows_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("one past the end") << 2;
    }
    // Reading and removing must both throw std::out_of_range, and the failed removal must leave
    // the list unchanged.
    void indexOutsideListThrows() {
        QFETCH(int, index);
        PlaylistModel model;
        model.appendBlock({"/a", "/b"});
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, model.entry(index));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, model.RemoveEntry(index));
        QCOMPARE(model.PathList(), (QStringList{"/a", "/b"}));
    }
};

QTEST_GUILESS_MAIN(PlaylistModelTest)
#include "tst_playlist_model.moc"
