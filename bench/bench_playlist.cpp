// Prints the playlist's speed and memory figures for 100,000 entries.
#include "core/playlist/PlaylistModel.h"
#include "platform/PlayerFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>

using namespace qarn;

namespace {

// The printed labels spell out 100,000 and 50,000 by hand, so they match the work only while this
// stays 100000; it also sets the reserve and loop count in collection().
constexpr int kEntries = 100000;

// Resident memory after handing freed heap pages back, so only live data counts.
long residentKiB() {
    ::malloc_trim(0);
    // Reads the Linux-only /proc status file; if it cannot be opened the result is -1, and the MB
    // figure printed in main is then computed from -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:    12345 kB" loses its six-character tag, then its padding, and keeps
    // the first word: 12345, in KiB.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    // -1 when no VmRSS line is present.
    return -1;
}

// Paths as long as a typical music collection's: about 75 characters.
QStringList collection() {
    QStringList paths;
    // Reserving up front keeps the list from being reallocated as it grows to 100,000 entries.
    paths.reserve(kEntries);
    // For i = 1234 the path is ".../Artist 0012/Album 00123 (1999)/05 - Track title 1234.mp3": ten
    // tracks per album, ten albums per artist, 1,000 artists in all.
    for (int i = 0; i < kEntries; ++i)
        paths << QStringLiteral(
                     "/home/listener/Music/Artist %1/Album %2 (1999)/%3 - Track title %4.mp3")
                     .arg(i / 100, 4, 10, QChar(u'0'))
                     .arg(i / 10, 5, 10, QChar(u'0'))
                     .arg(i % 10 + 1, 2, 10, QChar(u'0'))
                     .arg(i);
    return paths;
}

// Nanoseconds divided by 1e6 give fractional milliseconds: 1,234,567 ns prints as 1.2 ms.
double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// One single-cell range per even row, never merged, so 100,000 rows give 50,000 separate ranges
// and the delete sees the most scattered case.
QItemSelection everyOtherRow(const QAbstractItemModel& model) {
    QItemSelection selection;
    for (int row = 0; row < model.rowCount(); row += 2)
        selection.append(QItemSelectionRange(model.index(row, 0)));
    return selection;
}

} // namespace

int main(int argc, char** argv) {
    // The temporary folder holds the .qpl file and, when needed, the runtime folder; it is removed
    // when main returns.
    QTemporaryDir dir;
    // Both variables must be in place before QApplication is built; the offscreen platform lets
    // the list view run with no display.
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString file = dir.filePath(QStringLiteral("Last.qpl"));

    // The baseline is taken before the model or any path exists, so the later difference is what
    // 100,000 entries cost.
    const long emptyKiB = residentKiB();
    PlaylistModel model;
    {
        // The generated paths live only in this scope, so they are freed before fullKiB is
        // measured.
        const QStringList paths = collection();
        QElapsedTimer t;
        t.start();
        writeQpl(file, paths);
        std::printf("write 100,000-entry .qpl (atomic, fsync):  %8.1f ms\n", ms(t));
    }
    {
        QElapsedTimer t;
        t.start();
        const QStringList read = readQpl(file);
        std::printf("read 100,000-entry .qpl:                  %8.1f ms\n", ms(t));
        t.restart();
        // The list returned by readQpl goes out of scope at the brace below, leaving only what the
        // model keeps for the memory figure.
        model.appendBlock(read);
        std::printf("append 100,000 to the model:              %8.1f ms\n", ms(t));
    }
    // The KiB difference divided by 1024 gives MB: 30,720 KiB prints as 30.0 MB.
    const long fullKiB = residentKiB();
    std::printf("resident memory, 100,000 entries vs none: %8.1f MB more (%.1f -> %.1f MB)\n",
                (fullKiB - emptyKiB) / 1024.0, emptyKiB / 1024.0, fullKiB / 1024.0);

    {
        const QItemSelection selection = everyOtherRow(model);
        QElapsedTimer t;
        t.start();
        // Only the model is involved here; no view or selection model is attached yet.
        const int removed = model.DeleteSelectedEntries(selection);
        std::printf("delete %d scattered of 100,000 (model):   %8.1f ms\n", removed, ms(t));
    }

    // The same with a list view and its selection model attached, as in the main window.
    model.replaceAll(readQpl(file));
    QListView view;
    view.setUniformItemSizes(true);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setModel(&model);
    view.resize(300, 400);
    view.show();
    // Lets the view lay out and paint once, so that work is not inside the timed steps.
    app.processEvents();
    {
        QElapsedTimer t;
        t.start();
        view.selectionModel()->select(everyOtherRow(model), QItemSelectionModel::Select);
        std::printf("select 50,000 scattered rows in the view: %8.1f ms\n", ms(t));
        t.restart();
        // The view's current row, -1 when there is none, is handed over by address together with
        // the selection.
        int caret = view.currentIndex().row();
        const int removed = model.DeleteSelectedEntries(view.selectionModel()->selection(), &caret);
        // Processing events inside the timed span counts the view's reaction to the removal as
        // well.
        app.processEvents();
        std::printf("delete %d selected of 100,000 (view):     %8.1f ms\n", removed, ms(t));
    }
    {
        QElapsedTimer t;
        t.start();
        model.ClearPlaylist();
        app.processEvents();
        std::printf("clear 50,000 (view):                      %8.1f ms\n", ms(t));
        t.restart();
        // The timing includes building the 100,000 paths in collection(), not just the append.
        model.appendBlock(collection());
        app.processEvents();
        std::printf("generate and append 100,000 (view):       %8.1f ms\n", ms(t));
    }
    return 0;
}
