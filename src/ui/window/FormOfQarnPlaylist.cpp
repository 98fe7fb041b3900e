// The playlist commands of the main window: open (also by dropping files), save, delete, clear,
// double click; the list's caret.
#include "ui/window/FormOfQarn.h"

#include "core/language/Bilingual.h"
#include "core/paths/FileUrl.h"
#include "core/paths/PathParts.h"
#include "core/playlist/PlaylistModel.h"
#include "media/MediaDevice.h"
#include "platform/FolderWalk.h"
#include "platform/PlayerFiles.h"
#include "ui/ErrorBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QUrl>

#include <utility>

void TFormOfQarn::Del1Click() {
    int caret = CurrentIndex();
    try {
        Playlist->DeleteSelectedEntries(PlayList->selectionModel()->selection(), &caret);
    } catch (...) {
        // What was deleted stays deleted.
    }
    if (caret >= 0)
        setCurrentIndex(caret);
}

void TFormOfQarn::Clearcurretplaylis1Click() {
    // The device is not touched: a playing file plays on.
    Playlist->ClearPlaylist();
}

void TFormOfQarn::PlayListDblClick() {
    try {
        const int i = CurrentIndex();
        const QString path = Playlist->entry(i);
        if (qarn::IsReadableFile(path)) {
            // The device type stays whatever was set last.
            MediaPlayer1->setFileName(path);
            Start();
        } else {
            Playlist->RemoveEntry(i);
        }
    } catch (...) {
        markNotPlaying();
        // Refused too when nothing is open; that refusal reaches the standard error box.
        MediaPlayer1->Stop();
    }
}

void TFormOfQarn::EjectClick() {
    openChosenFiles(chooseFilesToOpen(), ChosenBy::Dialog);
}

// The open command's steps for files chosen in the dialog or dropped on the window. The dialog
// takes its files last chosen first; a drop keeps the order the drag gives, and a dropped folder
// adds the media files under it in name order.
void TFormOfQarn::openChosenFiles(const QStringList& chosen, ChosenBy by) {
    if (chosen.isEmpty())
        return;
    const bool dropped = by == ChosenBy::Drop;
    // The first entry this command adds is the one that starts; a chosen playlist starts at its
    // own first entry.
    const int first = Playlist->count();
    // Media files go in as one block (thousands dropped at once), in the order the steps give.
    QStringList pending;
    const auto flush = [&] {
        if (!pending.isEmpty())
            Playlist->appendBlock(std::exchange(pending, {}));
    };
    try {
        for (qsizetype i = 0; i < chosen.size(); ++i) {
            const QString& f = chosen[dropped ? i : chosen.size() - 1 - i];
            const QString ext = qarn::extensionOf(f);
            if (dropped && qarn::fileStatus(f).isFolder) {
                pending += qarn::mediaFilesUnder(f);
            } else if (ext == qarn::kQplExtension || ext == qarn::kWplExtension) {
                flush();
                Playlist->appendBlock(ext == qarn::kQplExtension ? qarn::readQpl(f)
                                                                 : qarn::readWpl(f));
            } else {
                pending << f;
            }
        }
        flush();
        if (dropped && Playlist->count() == first) {
            qarn::showMessage(qarn::msg::kNothingAdded.pick(GetLanguage()));
            return;
        }
        const QString entry = Playlist->entry(first);
        if (qarn::IsReadableFile(entry)) {
            MediaPlayer1->setDeviceType(dtAutoSelect);
            MediaPlayer1->setFileName(entry);
            setCurrentIndex(first);
            Start();
        }
    } catch (...) {
        qarn::showMessage(qarn::msg::kCannotPlay.pick(GetLanguage()));
    }
}

namespace {

// The local files and folders a drag carries, in its order; other addresses and names of
// nothing are left out, as the open dialog accepts only files that exist.
QStringList droppedPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        const std::optional<QString> path = qarn::localPathOfUrl(url);
        if (path && qarn::fileStatus(*path).exists)
            paths << *path;
    }
    return paths;
}

} // namespace

void TFormOfQarn::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData() && e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

// The drag source hears that the drop is taken at once; walking folders, starting a file and
// any box come after, from the event loop.
void TFormOfQarn::dropEvent(QDropEvent* e) {
    const QStringList paths = droppedPaths(e->mimeData());
    if (paths.isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    QMetaObject::invokeMethod(
        this, [this, paths] { openChosenFiles(paths, ChosenBy::Drop); }, Qt::QueuedConnection);
}

void TFormOfQarn::Saveplaylist1Click() {
    const QString fileName = chooseFileToSave();
    if (fileName.isEmpty())
        return;
    try {
        qarn::writeQpl(fileName, PathList());
    } catch (...) {
        // No message: the playing state is reset and the device is left alone.
        markNotPlaying();
    }
}

const QStringList& TFormOfQarn::PathList() const {
    return Playlist->PathList();
}

int TFormOfQarn::CurrentIndex() const {
    return PlayList->currentIndex().row();
}

void TFormOfQarn::setCurrentIndex(int index) {
    if (index == CurrentIndex())
        return;
    const QModelIndex item = Playlist->index(index, 0);
    // The caret only: the selection is the user's.
    PlayList->selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
    PlayList->scrollTo(item);
}
