// Themes, the window's style and its colour key's shape, minimizing, activation and the playlist
// hidden by hand, on the real window with theme folders made by the test.
#include "Boxes.h"
#include "TestEnv.h"
#include "core/paths/ProgramDir.h"
#include "core/settings/ProfileFile.h"
#include "core/theme/BitmapFile.h"
#include "core/theme/ThemeScheme.h"
#include "ui/window/Colours.h"
#include "ui/window/FormOfQarn.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

namespace {

// A button picture: a block of `colour` on a background that the window leaves out.
QByteArray bmp(QColor colour, QSize size = {23, 23}, const char* format = "BMP") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    for (int y = 3; y < size.height() - 3; ++y)
        for (int x = 3; x < size.width() - 3; ++x)
            image.setPixelColor(x, y, colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A bitmap header that announces 10000 x 10000 pixels, run-length coded, ending at once.
QByteArray hugeBmp() {
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataOffset = 14 + 40 + 256 * 4;
    s.writeRawData("BM", 2);
    s << quint32(dataOffset + 2) << quint16(0) << quint16(0) << dataOffset;
    s << quint32(40) << qint32(10000) << qint32(10000) << quint16(1) << quint16(8) << quint32(1)
      << quint32(2) << qint32(2835) << qint32(2835) << quint32(256) << quint32(0);
    for (quint32 i = 0; i < 256; ++i)
        s << quint32(i * 0x010101);
    s << quint8(0) << quint8(1);
    return b;
}

// The colour in the middle of a picture: which file it came from.
QColor middleOf(const qarn::PictureBox* box) {
    const QImage image = box->picture().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

const QColor kColours[5] = {QColor(10, 20, 30), QColor(40, 50, 60), QColor(70, 80, 90),
                            QColor(100, 110, 120), QColor(130, 140, 150)};

} // namespace

class TestLooks : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFormOfQarn> w;

    QString thems() const { return m_dir->path() + "/thems"; }
    // A theme folder: the five pictures in the given colours (none: left out) and a scheme.
    QString theme(const QString& name, const QByteArray& scheme, const QList<QColor>& colours = {},
                  int shade = 0) {
        const QString folder = thems() + '/' + name;
        QDir().mkpath(folder);
        for (int i = 0; i < 5; ++i) {
            QColor c = colours.value(i, kColours[i]);
            if (c.isValid())
                qarn::test::writeBytes(folder + '/' + qarn::kThemePictureNames[i],
                                       bmp(c.lighter(100 + shade)));
        }
        qarn::test::writeBytes(folder + "/scheme.INI", scheme);
        return folder;
    }
    void settings(const QByteArray& text) {
        qarn::test::writeBytes(qarn::settingsFilePath(qarn::programFilePath()), text);
    }
    void create() {
        w = std::make_unique<TFormOfQarn>();
        QCoreApplication::processEvents();
    }
    void showWindow() {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
    }
    QList<QColor> shownPictures() const {
        return {middleOf(w->Play), middleOf(w->Pause), middleOf(w->Stop), middleOf(w->Eject),
                middleOf(w->CdEject)};
    }
    QColor panelColour() const { return w->Panel2->palette().color(QPalette::Window); }
    static QColor key() { return qarn::storedColour(qarn::kKeyColour); }

private slots:
    void initTestCase() { qarn::test::prepareWindowTests(); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        qarn::setProgramDir(m_dir->path());
        qarn::test::shownBoxes().clear();
    }
    void cleanup() {
        w.reset();
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    void defaultThemeLaysOutTheWindow() {
        theme("default", "[Sizes]\nTrackBarW=147\n");
        create();
        QCOMPARE(w->ThemePath, thems() + "/default/");
        QCOMPARE(shownPictures(), QList<QColor>(std::begin(kColours), std::end(kColours)));
        QCOMPARE((QList<int>{w->Play->x(), w->Pause->x(), w->Stop->x(), w->CdEject->x(),
                             w->Eject->x(), w->Tracks->x(), w->Exity->x()}),
                 (QList<int>{1, 1, 25, 49, 73, 97, 122}));
        QCOMPARE(w->TrackBar1->geometry(), QRect(0, 23, 147, 29));
        QCOMPARE(w->Label1->x(), 147);
        const int labelBottom = w->Label1->y() + w->Label1->height();
        QCOMPARE(w->PlayList->y(), qMax(52, labelBottom + 12));
        // The icons stand clear of the label, whatever it says later.
        QCOMPARE(w->Image1->x(), w->Label1->x() + w->Label1->width() + 1);
        w->Label1->setText(QString::fromUtf8("осталось\n888 мин"));
        w->Label1->adjustSize();
        QVERIFY(w->Label1->x() + w->Label1->width() < w->Image1->x());
        // Every control lies inside the panel that carries it.
        for (QWidget* c : w->Panel2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(w->Panel2->rect().contains(c->geometry()), qPrintable(c->objectName()));
        QCOMPARE(w->Panel3->x(), w->Panel2->width() - 1);
        QVERIFY(w->frameless());
        QVERIFY(w->colourKey());
        QVERIFY(!w->staysOnTop());
        QCOMPARE(panelColour(), key());
        QVERIFY(w->Exity->text().isEmpty());
        QCOMPARE(QApplication::applicationName(), QString("Qarn player"));
        QCOMPARE(w->Exity->mask(),
                 QRegion(2, 2, w->Exity->width() - 3, w->Exity->height() - 3, QRegion::Ellipse));
        QCOMPARE(w->Tracks->mask(),
                 QRegion(1, 1, w->Tracks->width() - 2, w->Tracks->height() - 2, QRegion::Ellipse));
        QCOMPARE(w->DirectoryListBox1->directory(), thems());
    }

    // Each bad theme leaves a window that works: the pictures before the bad one are the new
    // theme's, that one and the rest keep what they showed, and the scheme still applies.
    // Whatever kind of bitmap Qt writes, the player reads the same pixels from it as Qt does.
    void bitmapsReadAsQtReadsThem_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("24 bits") << int(QImage::Format_RGB32);
        QTest::newRow("32 bits with alpha") << int(QImage::Format_ARGB32);
        QTest::newRow("8 bits with a palette") << int(QImage::Format_Indexed8);
        QTest::newRow("1 bit") << int(QImage::Format_Mono);
        QTest::newRow("16 bits") << int(QImage::Format_RGB16);
    }
    void bitmapsReadAsQtReadsThem() {
        QFETCH(int, format);
        QImage source(7, 5, QImage::Format_RGB32);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                source.setPixel(x, y, qRgb(x * 36, y * 60, (x * y * 25) % 256));
        source = source.convertToFormat(QImage::Format(format));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(source.save(&buffer, "BMP"));
        const QImage qt = QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32);
        const std::optional<qarn::Bitmap> ours = qarn::decodeBitmap(bytes, 100);
        QVERIFY(ours);
        QCOMPARE(ours->size, qt.size());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                QCOMPARE(ours->pixels[size_t(y * 7 + x)], qt.pixel(x, y));
    }

    void badPicturesKeepThePreviousOnes_data() {
        QTest::addColumn<int>("bad");
        QTest::addColumn<QByteArray>("content"); // empty: the file is missing
        const QByteArray random = [] {
            QByteArray b(600, Qt::Uninitialized);
            for (char& c : b)
                c = char(QRandomGenerator::global()->bounded(256));
            b[0] = 'B'; // not even a valid header behind the magic
            return b;
        }();
        QTest::newRow("stop.bmp missing") << 2 << QByteArray();
        QTest::newRow("random bytes") << 0 << random;
        QTest::newRow("a PNG named .bmp") << 0 << bmp(Qt::red, {23, 23}, "PNG");
        QTest::newRow("a truncated bitmap") << 1 << bmp(Qt::red).left(900);
        QTest::newRow("10000 x 10000") << 3 << hugeBmp();
        QTest::newRow("65 pixels wide") << 4 << bmp(Qt::red, {65, 23});
        QTest::newRow("empty file") << 0 << QByteArray("");
    }
    void badPicturesKeepThePreviousOnes() {
        QFETCH(int, bad);
        QFETCH(QByteArray, content);
        theme("default", "");
        const QString other = theme("other", "[Color]\nback=255\n[Form]\nStyle=None\n", {}, 50);
        if (content.isNull())
            QFile::remove(other + '/' + qarn::kThemePictureNames[bad]);
        else
            qarn::test::writeBytes(other + '/' + qarn::kThemePictureNames[bad], content);
        create();
        w->ThemeCreator(other);
        QList<QColor> expected;
        for (int i = 0; i < 5; ++i)
            expected << (i < bad ? kColours[i].lighter(150) : kColours[i]);
        QCOMPARE(shownPictures(), expected);
        QCOMPARE(w->ThemePath, other + '/');
        QCOMPARE(panelColour(), QColor(255, 0, 0));
        QCOMPARE(w->Play->size(), QSize(23, 23));
    }

    // Folders that are no theme, and stored folders the player will not take.
    void noThemeFolder_data() {
        QTest::addColumn<bool>("haveThems");
        QTest::addColumn<QByteArray>("storedTheme");
        QTest::addColumn<QString>("themePath"); // "D" stands for the test's folder
        QTest::addColumn<bool>("builtinPictures");
        QTest::newRow("no thems folder") << false << QByteArray() << "D/thems/default/" << true;
        QTest::newRow("stored outside thems")
            << true << QByteArray("D/elsewhere/") << "D/thems/default/" << false;
        QTest::newRow("stored through ..")
            << true << QByteArray("D/thems/../elsewhere/") << "D/thems/default/" << false;
        QTest::newRow("stored but removed")
            << true << QByteArray("D/thems/gone/") << "D/thems/default/" << false;
        QTest::newRow("stored without its slash")
            << true << QByteArray("D/thems/blue") << "D/thems/default/" << false;
        QTest::newRow("stored and fine")
            << true << QByteArray("D/thems/blue/") << "D/thems/blue/" << false;
    }
    void noThemeFolder() {
        QFETCH(bool, haveThems);
        QFETCH(QByteArray, storedTheme);
        QFETCH(QString, themePath);
        QFETCH(bool, builtinPictures);
        const QString d = m_dir->path();
        if (haveThems) {
            theme("default", "");
            theme("blue", "[Form]\nStyle=None\n");
            theme("../elsewhere", "");
        }
        settings("[Color]\nTheme=" + storedTheme.replace("D/", d.toUtf8() + '/') + '\n');
        create();
        QCOMPARE(w->ThemePath, themePath.replace("D/", d + '/'));
        QCOMPARE(middleOf(w->Play) == kColours[0], !builtinPictures);
        // Without a scheme file every key takes its default.
        QVERIFY(w->frameless());
        QCOMPARE(w->TrackBar1->size(), QSize(147, 29));
        if (!haveThems) {
            QVERIFY(w->DirectoryListBox1->directory().isEmpty());
            // Ok with no folder in the chooser applies nothing.
            w->Themes1Click();
            w->Button1Click();
            QVERIFY(w->Panel3->isHidden());
            QCOMPARE(w->ThemePath, d + "/thems/default/");
        }
    }

    void okAppliesTheListsFolderNotTheHighlightedOne() {
        theme("default", "");
        theme("blue", "[Form]\nStyle=None\n", {}, 50);
        create();
        showWindow();
        const QSize before = w->size();
        w->Themes1Click();
        QVERIFY(!w->Panel3->isHidden());
        QVERIFY(w->width() > before.width());
        auto* list = w->DirectoryListBox1;
        QCOMPARE(list->directory(), thems());
        list->setCurrentRow(list->count() - 2); // "blue", highlighted by a single click
        QCOMPARE(list->highlightedDirectory(), thems() + "/blue");
        w->Button1->click();
        QVERIFY(w->Panel3->isHidden());
        // Ok on thems itself: no pictures there, the scheme's defaults, and the folder taken.
        QCOMPARE(w->ThemePath, thems() + '/');
        QCOMPARE(middleOf(w->Play), kColours[0]);
        QVERIFY(w->colourKey());
        // Opened with Enter, the entry becomes the list's folder and Ok applies it.
        w->Themes1Click();
        list->setCurrentRow(list->count() - 2);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(list->directory(), thems() + "/blue");
        w->Button1->click();
        QCOMPARE(w->ThemePath, thems() + "/blue/");
        QCOMPARE(middleOf(w->Play), kColours[0].lighter(150));
    }

    void schemeStylesAndStacking() {
        theme("default", "");
        const QString lower = theme("lower", "[Color]\nback=65280\n[Form]\nStyle=none\n");
        const QString none = theme("none", "[Color]\nback=16711680\n[Form]\nStyle=None\n");
        const QString onTop = theme("ontop", "[Form]\nStyle=Default\nIsOnTop=1\n");
        const QString plain = theme("plain", "[Form]\nStyle=Default\n");
        create();
        showWindow();
        const QPoint place = w->pos();
        // Lower case is no style: the border and the key stay, the panel takes the colour.
        w->Default1Click();
        w->ThemeCreator(lower);
        QVERIFY(!w->frameless());
        QVERIFY(!w->colourKey());
        QCOMPARE(panelColour(), QColor(0, 255, 0));
        // None: no border, the key as it was, the panel in its colour.
        w->Transparent1Click();
        w->ThemeCreator(none);
        QVERIFY(w->frameless());
        QVERIFY(w->colourKey());
        QCOMPARE(panelColour(), QColor(0, 0, 255));
        w->ThemeCreator(onTop);
        QVERIFY(w->staysOnTop());
        w->ThemeCreator(plain);
        QVERIFY(!w->staysOnTop());
        // None of this lost the window.
        QVERIFY(w->isVisible());
        QCOMPARE(w->pos(), place);
    }

    void styleCommands() {
        theme("default", "[Color]\nback=255\n[Form]\nStyle=Default\n");
        create();
        showWindow();
        QVERIFY(!w->frameless());
        QVERIFY(!w->colourKey());
        QCOMPARE(panelColour(), QColor(255, 0, 0));
        const QPoint place = w->pos();
        const QSize size = w->size();

        w->Exity->clearMask();
        w->None1Click();
        QVERIFY(w->frameless());
        QVERIFY(!w->colourKey());
        QCOMPARE(panelColour(), key());
        QVERIFY(!w->Exity->mask().isEmpty());

        w->Transparent1Click();
        QVERIFY(w->frameless());
        QVERIFY(w->colourKey());
        QCOMPARE(panelColour(), key());

        w->Default1Click();
        QVERIFY(!w->frameless());
        QVERIFY(!w->colourKey());
        QVERIFY(w->mask().isEmpty());
        // The panel stays in the key colour, now seen as light grey; the shapes stay too.
        QCOMPARE(panelColour(), key());
        QVERIFY(!w->Exity->mask().isEmpty());

        w->Alwaysontop1Click();
        QVERIFY(w->staysOnTop());
        w->NormalFormClick();
        QVERIFY(!w->staysOnTop());
        QVERIFY(!w->Tracks->mask().isEmpty());
        QVERIFY(w->isVisible());
        QCOMPARE(w->pos(), place);
        QCOMPARE(w->size(), size);
    }

    void opacityAndTheTransparencyBar() {
        theme("default", "");
        settings("[Form]\nTransparent=100\n");
        create();
        QCOMPARE(w->TrackBar2->value(), 100);
        QCOMPARE(w->windowOpacity(), 100 / 255.0);
        w->TransparencyBarIdle = 7;
        w->TrackBar2->setValue(15);
        QCOMPARE(w->TransparencyBarIdle, 0);
        QCOMPARE(w->windowOpacity(), 15 / 255.0);
        w->TrackBar2->setValue(0); // the bar's least is 15
        QCOMPARE(w->windowOpacity(), 15 / 255.0);
        // F5: opaque, while the bar keeps its place (and that is what is stored).
        w->Setuntrancparent1->trigger();
        QCOMPARE(w->windowOpacity(), 1.0);
        QCOMPARE(w->TrackBar2->value(), 15);
        w->TrackBar2->setValue(200);
        QCOMPARE(w->windowOpacity(), 200 / 255.0);

        showWindow();
        w->TrackBar3->show();
        w->AutoSize = false;
        w->TransparencyBarIdle = 5;
        emit w->Image1->mouseMoved();
        QVERIFY(w->AutoSize);
        QVERIFY(!w->TrackBar2->isHidden());
        QVERIFY(w->TrackBar3->isHidden());
        QCOMPARE(w->TransparencyBarIdle, 0);
        QVERIFY(w->geometry().contains(w->TrackBar2->geometry().translated(w->pos())));
    }

    // The shape leaves out the key colour and keeps the rest; it is computed again when what is
    // drawn changes, once however many changes come together, and when a handle moves a pixel.
    void keyShapeFollowsTheContentOnly() {
        theme("default", "");
        create();
        showWindow();
        QTRY_VERIFY(!w->mask().isEmpty());
        QRegion shape = w->mask();
        const QPoint playMiddle = w->Play->geometry().center();
        QVERIFY(shape.contains(playMiddle));
        QVERIFY(!shape.contains(w->Play->geometry().topLeft())); // the picture's left-out corner
        QVERIFY(shape.contains(w->PlayList->geometry().center()));
        // Between the bar and the playlist lies the see-through panel.
        const int underBar = w->TrackBar1->y() + w->TrackBar1->height();
        if (w->PlayList->y() > underBar)
            QVERIFY(!shape.contains(QPoint(2, underBar)));
        // The handle is kept where it stands; the bar's background beside it is not.
        const QRect bar = w->TrackBar1->geometry();
        QCOMPARE(w->TrackBar1->value(), 0);
        QVERIFY(shape.contains(QPoint(bar.left() + 5, bar.top() + 4)));
        QVERIFY(!shape.contains(QPoint(bar.right() - 3, bar.top() + 4)));

        const int before = w->keyShapeUpdates();
        w->TrackBar1->setMaximum(100000);
        QCoreApplication::processEvents();
        QCOMPARE(w->keyShapeUpdates(), before + 1); // new tick marks
        // What changes nothing drawn outside kept controls, and a handle that stays on its pixel,
        // ask for no new shape.
        for (int tick = 0; tick < 20; ++tick) {
            w->TrackBar1->setValue(tick);
            w->Label1->setText(QStringLiteral("Left\n%1 min").arg(tick % 2 ? 1 : 2));
            w->Label1->adjustSize();
            w->Timer1Timer();
            QCoreApplication::processEvents();
        }
        QCOMPARE(w->keyShapeUpdates(), before + 1);
        // The handle at the far end: one new shape, with the handle there.
        w->TrackBar1->setValue(100000);
        QCoreApplication::processEvents();
        QCOMPARE(w->keyShapeUpdates(), before + 2);
        shape = w->mask();
        QVERIFY(shape.contains(QPoint(bar.right() - 5, bar.top() + 4)));
        QVERIFY(!shape.contains(QPoint(bar.left() + 3, bar.top() + 4)));
        // Three changes at once, one new shape.
        w->Pause->show();
        w->RepeatT->show();
        w->RepeatF->hide();
        QCoreApplication::processEvents();
        QCOMPARE(w->keyShapeUpdates(), before + 3);
        // Off: no shape, and none computed.
        w->Default1Click();
        QVERIFY(w->mask().isEmpty());
        w->Pause->hide();
        w->TrackBar1->setValue(0);
        QCoreApplication::processEvents();
        QCOMPARE(w->keyShapeUpdates(), before + 3);
    }

    // A moving handle and the time left draw only their own places again; the shape is the one
    // the whole window drawn again would give.
    void keyShapeOfAMovingHandleIsTheWholeWindows() {
        theme("default", "");
        create();
        showWindow();
        QTRY_VERIFY(!w->mask().isEmpty());
        w->TrackBar1->setMaximum(100000);
        QCoreApplication::processEvents();
        for (const int value : {1, 30000, 30500, 99999, 100000, 0}) {
            w->TrackBar1->setValue(value);
            w->Label1->setText(QStringLiteral("Left\n%1 min").arg(value % 7));
            w->keyAreaChanged(w->Label1);
            QCoreApplication::processEvents();
            const QRegion shape = w->mask();
            w->updateKeyShape();
            QCOMPARE(shape, w->mask());
        }
    }

    // Text and lists are never cut by the key, even where their pixels are the key's colour.
    void keyNeverCutsTextOrLists() {
        theme("default", "");
        create();
        showWindow();
        QTRY_VERIFY(!w->mask().isEmpty());
        for (QWidget* c : {static_cast<QWidget*>(w->HelpText), static_cast<QWidget*>(w->Button2),
                           static_cast<QWidget*>(w->DirectoryListBox1)}) {
            QPalette keyed = c->palette();
            for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
                keyed.setColor(role, key());
            c->setPalette(keyed);
        }
        w->GroupBox1->show();
        w->Panel3->show();
        QCoreApplication::processEvents();
        QTRY_VERIFY(w->mask().boundingRect().bottom() >= w->HelpText->mapTo(w.get(), QPoint()).y());
        for (QWidget* c :
             {static_cast<QWidget*>(w->HelpText), static_cast<QWidget*>(w->Button2),
              static_cast<QWidget*>(w->DirectoryListBox1), static_cast<QWidget*>(w->Label2)}) {
            const QRect inWindow(c->mapTo(w.get(), QPoint()), c->size());
            QVERIFY2((QRegion(inWindow) - w->mask()).isEmpty(), qPrintable(c->objectName()));
        }
    }

    void activationShowsAndHidesThePlayList() {
        theme("default", "");
        settings("[Init]\nHidePl=1\n");
        create();
        showWindow();
        const QSize size = w->size();
        w->ApplicationEvents1Deactivate();
        QCOMPARE(w->Label1->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        QVERIFY(w->PlayList->isHidden());
        QVERIFY(!w->AutoSize);
        QCOMPARE(w->size(), size);
        w->PlayList->move(0, 99);
        w->ApplicationEvents1Activate();
        QCOMPARE(w->Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(!w->PlayList->isHidden());
        QVERIFY(w->AutoSize);
        const auto bottom = [](const QWidget* c) { return c->y() + c->height(); };
        const int a = bottom(w->TrackBar1), b = bottom(w->Label1), c = bottom(w->RepeatF);
        QCOMPARE(w->PlayList->y(), a < b ? b : a < c ? c + 5 : a);
        // With the option off nothing hides.
        w->Hideplaylistifinactive1->setChecked(false);
        w->ApplicationEvents1Deactivate();
        QVERIFY(!w->PlayList->isHidden());
        QVERIFY(w->AutoSize);
    }

    void playlistByHand() {
        theme("default", "");
        create();
        showWindow();
        const QSize before = w->frameGeometry().size();
        const QSize frame = before - w->size();
        w->Playlist1->trigger();
        QVERIFY(w->PlayList->isHidden());
        QVERIFY(!w->AutoSize);
        QCOMPARE(w->frameGeometry().size(),
                 QSize(w->Image1->x() + w->Image1->width(),
                       before.height() - w->PlayList->height() + w->TrackBar1->height()));
        QCOMPARE(w->size(), w->frameGeometry().size() - frame);
        // Deactivation leaves the hidden list alone; activation brings it back.
        w->ApplicationEvents1Deactivate();
        w->ApplicationEvents1Activate();
        QVERIFY(!w->PlayList->isHidden());
        w->Playlist1->trigger();
        w->Playlist1->trigger();
        QVERIFY(!w->PlayList->isHidden());
        QVERIFY(w->AutoSize);
        QCOMPARE(w->frameGeometry().size(), before);
    }

    // No notification area here: minimizing keeps the window in the taskbar.
    void minimizeAndRestoreWithoutATray() {
        theme("default", "");
        create();
        showWindow();
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(w->Minimize1->text().startsWith("&Minimize"));
        emit w->Minimity->clicked();
        QVERIFY(w->isMinimized());
        QVERIFY(w->isVisible());
        QVERIFY(w->IsMinimized);
        QVERIFY(w->Minimize1->text().startsWith("&Restore"));
        w->Minimize1->trigger();
        QVERIFY(!w->isMinimized());
        QVERIFY(w->isVisible());
        QVERIFY(!w->IsMinimized);
        QVERIFY(w->Minimize1->text().startsWith("&Minimize"));
        // A restore of a window that is not minimized changes nothing of the flag.
        w->TrayRestore();
        QVERIFY(!w->IsMinimized);
        // The window manager's minimize counts the same.
        w->setWindowState(Qt::WindowMinimized);
        QVERIFY(w->IsMinimized);
        w->setWindowState(Qt::WindowNoState);
        QVERIFY(!w->IsMinimized);
        // The size is the content's: a maximize is undone.
        const QSize size = w->size();
        w->setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(!(w->windowState() & Qt::WindowMaximized));
        QCOMPARE(w->size(), size);
    }

    void trayTipAndClicks() {
        theme("default", "");
        create();
        auto* tray = w->TrayIcon;
        tray->setToolTip("song.mp3");
        QCOMPARE(tray->toolTip(), QString("song.mp3"));
        tray->setToolTip(QString(64, 'x'));
        QCOMPARE(tray->toolTip(), QString("song.mp3"));
        tray->setToolTip(QString(63, 'y'));
        QCOMPARE(tray->toolTip(), QString(63, 'y'));

        // A click plays once the double-click time is over; a double click only restores.
        int plays = 0;
        connect(tray, &qarn::PlayerTrayIcon::clicked, this, [&] { ++plays; });
        int restores = 0;
        connect(tray, &qarn::PlayerTrayIcon::doubleClicked, this, [&] { ++restores; });
        emit tray->activated(QSystemTrayIcon::Trigger);
        QCOMPARE(plays, 0);
        QTRY_COMPARE(plays, 1);
        emit tray->activated(QSystemTrayIcon::Trigger);
        emit tray->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(restores, 1);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QCOMPARE(plays, 1);
        QVERIFY(w->isVisible());
        // The one click reached the play command, which found no file to play.
        QCOMPARE(qarn::test::shownBoxes(), QStringList{"No file or file is bad"});
        qarn::test::shownBoxes().clear();
    }

    void startButtonOptionOnlyFlipsItsTick() {
        theme("default", "");
        create();
        QVERIFY(!w->Showfilenameostartbutton1->isChecked());
        w->Showfilenameostartbutton1->trigger();
        QVERIFY(w->Showfilenameostartbutton1->isChecked());
        QVERIFY(w->StartButton == nullptr);
    }
};

QTEST_MAIN(TestLooks)
#include "tst_looks.moc"
