// The playlist model: PathList with file names shown per row.
#include "core/playlist/PlaylistModel.h"

#include "core/paths/PathBytes.h"
#include "core/paths/PathParts.h"

#include <stdexcept>
#include <vector>

namespace qarn {

namespace {

// More runs than this and per-run notifications cost more than a reset: each one makes a view
// and its selection model walk their state again.
constexpr int kMaxRemoveNotifications = 16;

[[noreturn]] void throwIndexError(int i) {
    // The index is part of the message; callers that pass a row outside 0..count()-1 get this
    // exception.
    throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
}

} // namespace

QString PlaylistModel::displayName(const QString& path) {
    // lastIndexOf gives -1 without a slash, so the whole path is the name.
    QStringView name = QStringView(path).sliced(path.lastIndexOf(u'/') + 1);
    // No real name comes near this; a longer one would cost the view its layout time and memory.
    if (name.size() > kMaxShownName)
        return displayablePath(name.first(kMaxShownName - 1)) + QChar(0x2026);
    return displayablePath(name);
}

PlaylistModel::PlaylistModel(QObject* parent) : QAbstractListModel(parent) {}

int PlaylistModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : count();
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
    // A stale index past the end gives an empty value rather than a failed read.
    if (!index.isValid() || index.row() >= count())
        return {};
    const QString& path = paths_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayName(path);
    case kPathRole:
        return path;
    case Qt::AccessibleDescriptionRole:
        // Only the current row carries the mark, so assistive tools can announce which entry is
        // playing.
        if (index.row() == current_.row())
            return currentMark_;
        return {};
    default:
        return {};
    }
}

void PlaylistModel::markCurrent(int row) {
    const int before = current_.row();
    // A row outside the list clears the mark. The persistent index follows its entry through row
    // insertions and removals, and shows row -1 once that entry is removed.
    current_ =
        row >= 0 && row < count() ? QPersistentModelIndex(index(row)) : QPersistentModelIndex();
    // Both the old and the new row are redrawn, but only when they differ; a -1 row is skipped.
    for (int changed : {before, current_.row()})
        if (changed >= 0 && before != current_.row())
            emit dataChanged(index(changed), index(changed), {Qt::AccessibleDescriptionRole});
}

void PlaylistModel::setCurrentMark(const QString& mark) {
    currentMark_ = mark;
    // Only the marked row shows the text, so only it is redrawn.
    if (current_.isValid())
        emit dataChanged(current_, current_, {Qt::AccessibleDescriptionRole});
}

const QString& PlaylistModel::entry(int i) const {
    // Out-of-range rows throw rather than returning a reference to nothing.
    if (i < 0 || i >= count())
        throwIndexError(i);
    return paths_.at(i);
}

void PlaylistModel::AppendPath(const QString& path) {
    // The begin/end pair must bracket the change so views learn of the one new row at the end.
    beginInsertRows({}, count(), count());
    paths_.append(path);
    endInsertRows();
}

void PlaylistModel::appendBlock(const QStringList& paths) {
    // An empty block sends no notification, since a range of zero rows cannot be announced.
    if (paths.isEmpty())
        return;
    // The new rows run from count() to count() + n - 1.
    beginInsertRows({}, count(), count() + static_cast<int>(paths.size()) - 1);
    paths_.append(paths);
    endInsertRows();
}

void PlaylistModel::replaceAll(QStringList paths) {
    // A reset invalidates every persistent index, so the current mark is gone until markCurrent is
    // called again.
    beginResetModel();
    paths_ = std::move(paths);
    endResetModel();
}

void PlaylistModel::ClearPlaylist() {
    // An empty list is left alone, so views keep their state and the mark is not reset.
    if (paths_.isEmpty())
        return;
    beginResetModel();
    paths_.clear();
    endResetModel();
}

void PlaylistModel::RemoveEntry(int i) {
    if (i < 0 || i >= count())
        throwIndexError(i);
    beginRemoveRows({}, i, i);
    paths_.removeAt(i);
    endRemoveRows();
}

int PlaylistModel::DeleteSelectedEntries(const QItemSelection& selection, int* caret) {
    const int n = count();
    std::vector<bool> doomed(static_cast<size_t>(n), false);
    for (const QItemSelectionRange& range : selection) {
        // Ranges from another model, or below a child index, are skipped. Rows are clamped to
        // 0..n-1.
        if (range.model() != this || range.parent().isValid())
            continue;
        const int top = std::max(range.top(), 0);
        const int bottom = std::min(range.bottom(), n - 1);
        for (int row = top; row <= bottom; ++row)
            doomed[static_cast<size_t>(row)] = true;
    }

    // Runs of doomed rows as [first, last], in ascending order.
    std::vector<std::pair<int, int>> runs;
    // Doomed rows 1, 2 and 5, for example, give the runs [1, 2] and [5, 5].
    for (int row = 0; row < n; ++row) {
        if (!doomed[static_cast<size_t>(row)])
            continue;
        if (!runs.empty() && runs.back().second == row - 1)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    if (runs.empty()) {
        // With nothing removed, the caret is only clamped to the last row (-1 for an empty list).
        if (caret && *caret >= n)
            *caret = n - 1;
        return 0;
    }

    int newCaret = -1;
    // For example, with rows 0 to 5 and rows 1, 2 and 5 doomed, caret 2 lands on old row 3, now
    // row 1. Caret 5 has no survivor at or after it, so it falls to the last survivor, row 2. When
    // every row goes, the caret becomes -1; a negative caret also becomes -1.
    if (caret && *caret >= 0) {
        // The first surviving row at or after the old caret, counted among survivors.
        int survivorsBefore = 0;
        int target = -1;
        for (int row = 0; row < n; ++row) {
            if (doomed[static_cast<size_t>(row)])
                continue;
            if (row >= *caret) {
                target = survivorsBefore;
                break;
            }
            ++survivorsBefore;
        }
        newCaret = target >= 0 ? target : survivorsBefore - 1;
    }

    int removed = 0;
    // Up to this many runs are each announced as their own removal, which keeps the views'
    // selection and scroll state.
    if (runs.size() <= static_cast<size_t>(kMaxRemoveNotifications)) {
        // From the last run down, so the rows of the earlier runs stay valid.
        for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
            beginRemoveRows({}, it->first, it->second);
            paths_.remove(it->first, it->second - it->first + 1);
            endRemoveRows();
            removed += it->second - it->first + 1;
        }
    } else {
        // Beyond that, survivors are moved forward in order and the tail is cut, all inside one
        // reset, which also clears the current mark.
        beginResetModel();
        qsizetype kept = 0;
        for (qsizetype row = 0; row < n; ++row) {
            if (!doomed[static_cast<size_t>(row)]) {
                if (kept != row)
                    paths_[kept] = std::move(paths_[row]);
                ++kept;
            }
        }
        removed = n - static_cast<int>(kept);
        paths_.resize(kept);
        endResetModel();
    }
    // The caret is written only after the rows are gone, so it names a row of the new list.
    if (caret)
        *caret = newCaret;
    return removed;
}

} // namespace qarn
