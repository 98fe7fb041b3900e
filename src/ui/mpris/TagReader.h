// A media file's tags, read by qarn-probe in a process of its own: the window never loads the
// engine for them, and a file that hangs or crashes the reader costs it nothing.
#pragma once

#include "core/media/TrackTags.h"

#include <QObject>
#include <QString>

class QProcess;

class TagReader : public QObject {
    Q_OBJECT
public:
    explicit TagReader(QObject* parent = nullptr);
    ~TagReader() override;

    // The tags of the last file asked for once they are read, empty until then; asking for
    // another file starts reading that one (and gives up the one before).
    qarn::TrackTags tagsOf(const QString& fileName);

signals:
    // The tags asked for have been read (or found missing).
    void read();

private:
    void stop();

    QString m_fileName;
    qarn::TrackTags m_tags;
    QProcess* m_probe = nullptr;
};
