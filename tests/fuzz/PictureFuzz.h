// The picture targets: a GUI application on the offscreen platform (fonts and image plugins need
// one), and a picture read from bytes and drawn the way the viewer draws it.
#pragma once

#include "FuzzCheck.h"
#include "ui/accessories/pictures/PictureLoader.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace qarn::fuzz {

inline void startGuiApplication(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
}

inline void readAndDraw(PictureKind kind, const QByteArray& bytes) {
    Picture picture;
    try {
        picture = pictureFromBytes(kind, bytes);
    } catch (const PictureError& e) {
        FUZZ_CHECK(QString::fromUtf8(e.what()) == pictureNotValidMessage(kind));
        return;
    }
    FUZZ_CHECK(picture.kind == kind && !picture.size.isEmpty());
    QImage area(64, 48, QImage::Format_ARGB32_Premultiplied);
    area.fill(Qt::white);
    QPainter painter(&area);
    drawPicture(painter, picture, area.rect());
}

} // namespace qarn::fuzz
