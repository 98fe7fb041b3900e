// The main window's controls, menu, components and the wiring of their events.
#include "ui/window/FormOfQarn.h"

#include "core/language/Spoken.h"
#include "core/media/CdDoor.h"
#include "core/playlist/OpenPatterns.h"
#include "core/playlist/PlaylistModel.h"
#include "core/theme/ThemeScheme.h"
#include "media/MediaDevice.h"
#include "platform/CommandChannel.h"
#include "platform/SystemVolume.h"
#include "ui/ErrorBox.h"
#include "ui/FileDialogs.h"
#include "ui/window/Accessible.h"
#include "ui/window/ActiveWindow.h"
#include "ui/window/Colours.h"
#include "ui/window/Pictures.h"
#include "ui/window/ScreenPlace.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <utility>

namespace {

using qarn::storedColour;

constexpr quint32 kFormColour = qarn::kKeyColour;
constexpr quint32 kLabel1Colour = 10986650;
constexpr quint32 kPlayListText = 2631720;
constexpr quint32 kDirListText = 2960685;
constexpr quint32 kButton1Text = 2302755;

void setColours(QWidget* w, const QColor& background, const QColor& text = QColor()) {
    QPalette pal = w->palette();
    if (background.isValid()) {
        pal.setColor(QPalette::Window, background);
        pal.setColor(QPalette::Base, background);
        pal.setColor(QPalette::Button, background);
        w->setAutoFillBackground(true);
    }
    if (text.isValid()) {
        pal.setColor(QPalette::WindowText, text);
        pal.setColor(QPalette::Text, text);
        pal.setColor(QPalette::ButtonText, text);
    }
    w->setPalette(pal);
}

// Rows of a fixed height, so a list of any length lays out in constant time.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    FixedRowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    int m_height;
};

const char* const kShortcutProperty = "qarnShortcut";
const char* const kShownShortcutProperty = "qarnShownShortcut";

} // namespace

TFormOfQarn::TFormOfQarn(qarn::StartupInputs startup, bool runFormCreate)
    : m_startup(std::move(startup)) {
    // A dialog is used once: its completer's list can outlive it on screen and swallow the next
    // keys. The folder it ended in is where the next one starts.
    chooseFilesToOpen = [this] {
        QFileDialog* d = OpenD();
        const QStringList files = qarn::runFileDialog(d);
        m_dialogFolder = d->directory().absolutePath();
        delete d;
        return files;
    };
    chooseFileToSave = [this] {
        QFileDialog* d = SaveDialog1();
        const QStringList files = qarn::runFileDialog(d);
        m_dialogFolder = d->directory().absolutePath();
        delete d;
        return files.isEmpty() ? QString() : files.first();
    };
    setObjectName("FormOfQarn");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Starting.........."));
    setWindowIcon(qarn::programIcon());
    setAcceptDrops(true);
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    setColours(this, storedColour(kFormColour));
    move(329, 111);
    resize(355, 310);

    qarn::installAccessibleControls();
    createControls();
    createMenu();
    createComponents();
    assignShortcuts();
    bindHandlers();
    // Where a compositor draws the window, the key's pixels are made see-through (decided before
    // the window exists: only then does it get an alpha channel); the shape still takes the
    // clicks there, where a compositor may ignore it for drawing.
    if (qarn::compositorDrawsWindows()) {
        setAttribute(Qt::WA_TranslucentBackground);
        m_keyEraser = new qarn::KeyEraser(this);
    }
    autoSizeToContents();
    if (runFormCreate)
        FormCreate();
}

TFormOfQarn::~TFormOfQarn() {
    // The application's focus moves while the base class takes the window down.
    disconnect(m_focusWatch);
    if (!m_closing)
        return;
    // The engine ends while the volume is being put back; both are bounded.
    delete std::exchange(MediaPlayer1, nullptr);
    if (m_systemVolume)
        m_systemVolume->restore(int(kExitVolumeWaitMs - m_exitClock.elapsed()));
}

void TFormOfQarn::createControls() {
    auto place = [](QWidget* w, const char* name, int l, int t, int wd, int h) {
        w->setObjectName(name);
        w->setGeometry(l, t, wd, h);
    };
    auto picture = [&](QWidget* parent, const char* name, qarn::Picture pic, int l, int t,
                       const char* hint) {
        auto* p = new qarn::PictureBox(parent);
        place(p, name, l, t, 0, 0);
        p->setPicture(qarn::builtinPicture(pic));
        p->setToolTip(QString::fromUtf8(hint));
        return p;
    };

    Panel1 = new QFrame(this);
    place(Panel1, "Panel1", 0, 0, 347, 281);
    Panel1->setFrameShape(QFrame::NoFrame);
    setColours(Panel1, storedColour(kFormColour));

    Panel2 = new QFrame(Panel1);
    place(Panel2, "Panel2", 0, 0, 201, 129);
    Panel2->setFrameShape(QFrame::NoFrame);

    Play = picture(Panel2, "Play", qarn::Picture::Play, 9, 0, "Play file");
    Pause = picture(Panel2, "Pause", qarn::Picture::Pause, 9, 0, "Stop playing file");
    Pause->hide();
    Stop = picture(Panel2, "Stop", qarn::Picture::Stop, 35, 0, "Stop playing");
    CdEject = picture(Panel2, "CdEject", qarn::Picture::CdEject, 64, 0, "CD eject/close");
    Eject = picture(Panel2, "Eject", qarn::Picture::Eject, 96, 0, "Select file to play");

    Tracks = new qarn::UpDownArrows(Panel2);
    place(Tracks, "Tracks", 153, 0, 24, 24);
    Tracks->prevButton()->setGeometry(0, 0, 12, 24);
    Tracks->nextButton()->setGeometry(12, 0, 12, 24);
    Tracks->setToolTip(QStringLiteral("Select track on CD or in playlist"));

    Exity = new QToolButton(Panel2);
    place(Exity, "Exity", 177, 0, 24, 24);
    Exity->setIcon(QIcon(qarn::builtinPicture(qarn::Picture::Exity)));
    Exity->setIconSize(QSize(16, 16));
    Exity->setToolTip(QStringLiteral("Exit"));

    TrackBar1 = new qarn::PositionSlider(Qt::Horizontal, Panel2);
    // Before any value is set: a reader may ask for the bar from its first change.
    qarn::setSpokenValue(TrackBar1, [this](int value) {
        return qarn::spokenPosition(value, TrackBar1->maximum(), GetLanguage());
    });
    place(TrackBar1, "TrackBar1", 0, 27, 129, 29);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    TrackBar1->setRange(0, 10);
    TrackBar1->setValue(0);
    // Stored but never shown as a tooltip.
    TrackBar1->setProperty("hint", QStringLiteral("Position"));

    Label1 = new QLabel(Panel2);
    place(Label1, "Label1", 136, 26, 3, 13);
    Label1->setCursor(Qt::PointingHandCursor);
    setColours(Label1, storedColour(kLabel1Colour), Qt::red);

    Image1 = picture(Panel2, "Image1", qarn::Picture::Image1, 152, 24, "Transparent");
    RepeatT = picture(Panel2, "RepeatT", qarn::Picture::RepeatT, 152, 36, "Turn repeat off");
    RepeatF = picture(Panel2, "RepeatF", qarn::Picture::RepeatF, 152, 36, "Turn repeat on");
    VolumeT = picture(Panel2, "VolumeT", qarn::Picture::VolumeT, 161, 41, "Transparent");
    Minimity = picture(Panel2, "Minimity", qarn::Picture::Minimity, 129, 41, "Transparent");
    Minimity->setCursor(Qt::PointingHandCursor);

    PlayList = new QListView(Panel2);
    place(PlayList, "PlayList", 0, 58, 201, 69);
    PlayList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PlayList->setUniformItemSizes(true);
    PlayList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PlayList->setItemDelegate(new FixedRowDelegate(13, PlayList));
    Playlist = new qarn::PlaylistModel(this);
    PlayList->setModel(Playlist);
    setColours(PlayList, QColor(200, 200, 200), storedColour(kPlayListText));

    Panel3 = new QFrame(Panel1);
    place(Panel3, "Panel3", 200, 0, 147, 139);
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);
    // A panel of its own colour: the window's key colour would leave its face out.
    setColours(Panel3, QApplication::palette().color(QPalette::Button));
    Panel3->hide();
    Label2 = new QLabel(QStringLiteral("Select theme"), Panel3);
    place(Label2, "Label2", 41, 1, 62, 13);
    Label2->adjustSize();
    DirectoryListBox1 = new qarn::DirectoryListBox(Panel3);
    place(DirectoryListBox1, "DirectoryListBox1", 1, 15, 145, 97);
    DirectoryListBox1->setItemDelegate(new FixedRowDelegate(16, DirectoryListBox1));
    setColours(DirectoryListBox1, QColor(227, 227, 227), storedColour(kDirListText));
    Button1 = new QPushButton(QStringLiteral("Ok"), Panel3);
    place(Button1, "Button1", 35, 113, 75, 25);
    setColours(Button1, QColor(), storedColour(kButton1Text));

    TrackBar2 = new QSlider(Qt::Vertical, Panel1);
    // The window's opacity is the value over 255.
    qarn::setSpokenValue(TrackBar2, [](int value) { return qarn::spokenPercent(value, 0, 255); });
    place(TrackBar2, "TrackBar2", 176, 0, 25, 65);
    TrackBar2->setRange(15, 255);
    TrackBar2->setSingleStep(13); // 5 % of full opacity
    TrackBar2->setPageStep(13);
    TrackBar2->setValue(255);
    TrackBar2->setTickPosition(QSlider::NoTicks);
    TrackBar2->setCursor(Qt::SplitVCursor);
    TrackBar2->hide();

    TrackBar3 = new QSlider(Qt::Horizontal, Panel1);
    qarn::setSpokenValue(TrackBar3, [this](int value) {
        return qarn::spokenPercent(value, TrackBar3->minimum(), TrackBar3->maximum());
    });
    place(TrackBar3, "TrackBar3", 176, 0, 73, 25);
    TrackBar3->setRange(0, 65535);
    TrackBar3->setSingleStep(3277); // 5 %
    TrackBar3->setPageStep(3277);
    TrackBar3->setValue(100);
    TrackBar3->setTickPosition(QSlider::NoTicks);
    TrackBar3->setCursor(Qt::SplitHCursor);
    TrackBar3->hide();

    GroupBox1 = new QGroupBox(QStringLiteral("Help"), Panel1);
    place(GroupBox1, "GroupBox1", 0, 128, 201, 153);
    setColours(GroupBox1, Qt::white);
    GroupBox1->hide();
    HelpText = new QPlainTextEdit(QStringLiteral("Memo1"), GroupBox1);
    place(HelpText, "HelpText", 0, 16, 201, 105);
    HelpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button2 = new QPushButton(QStringLiteral("Ok"), GroupBox1);
    place(Button2, "Button2", 64, 120, 75, 25);

    // The window sizes itself and its colour key's shape by these; see eventFilter.
    Panel1->installEventFilter(this);
    for (QWidget* panel : {Panel1, Panel2})
        for (QObject* child : panel->children())
            if (child->isWidgetType())
                child->installEventFilter(this);
    for (QWidget* w :
         {static_cast<QWidget*>(Panel2), static_cast<QWidget*>(Label1), PlayList->viewport(),
          static_cast<QWidget*>(Panel3), static_cast<QWidget*>(GroupBox1)})
        w->installEventFilter(this);
    // Escape leaves the help and the theme chooser from any of their controls; how the focus
    // came to a control decides whether the colour key may cut it.
    for (QWidget* w :
         {static_cast<QWidget*>(HelpText), static_cast<QWidget*>(Button2),
          static_cast<QWidget*>(DirectoryListBox1), static_cast<QWidget*>(Button1),
          static_cast<QWidget*>(Tracks->prevButton()), static_cast<QWidget*>(Tracks->nextButton())})
        w->installEventFilter(this);

    // Tab goes through the controls as a user reads them: playing, choosing, the bars, the
    // window, the list. Hidden ones are passed over.
    const QList<QWidget*> order{Play,
                                Pause,
                                Stop,
                                Eject,
                                CdEject,
                                Tracks->prevButton(),
                                Tracks->nextButton(),
                                TrackBar1,
                                VolumeT,
                                TrackBar3,
                                Image1,
                                TrackBar2,
                                RepeatF,
                                RepeatT,
                                Minimity,
                                Exity,
                                PlayList,
                                DirectoryListBox1,
                                Button1,
                                HelpText,
                                Button2};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TFormOfQarn::createMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    auto item = [](QMenu* menu, const char* name, const char* caption, const QKeySequence& key = {},
                   bool toggle = false) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(name);
        a->setCheckable(toggle);
        if (!key.isEmpty())
            a->setProperty(kShortcutProperty, key);
        setMenuCaption(a, QString::fromUtf8(caption));
        return a;
    };
    auto submenu = [](QMenu* menu, const char* name, const char* caption) {
        QMenu* m = menu->addMenu(QString::fromUtf8(caption));
        m->setObjectName(name);
        m->menuAction()->setObjectName(QString::fromUtf8(name) + "Item");
        return m;
    };

    Open1 = item(PopupMenu1, "Open1", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O));
    Play1 = item(PopupMenu1, "Play1", "&Play", QKeySequence(Qt::CTRL | Qt::Key_P));
    Stop1 = item(PopupMenu1, "Stop1", "S&top", QKeySequence(Qt::CTRL | Qt::Key_T));
    Playlists1 = submenu(PopupMenu1, "Playlists1", "Playlists");
    Nexttrack1 = item(Playlists1, "Nexttrack1", "&Next track");
    Lasttrack1 = item(Playlists1, "Lasttrack1", "&Last track");
    Randomplay1 = item(Playlists1, "Randomplay1", "Random &play", {}, true);
    N1 = Playlists1->addSeparator();
    N1->setObjectName("N1");
    Del1 = item(Playlists1, "Del1", "&Delete selected track", QKeySequence(Qt::CTRL | Qt::Key_D));
    Saveplaylist1 =
        item(Playlists1, "Saveplaylist1", "&Save playlist", QKeySequence(Qt::CTRL | Qt::Key_S));
    Clearcurretplaylis1 = item(Playlists1, "Clearcurretplaylis1", "C&lear curret playlist",
                               QKeySequence(Qt::CTRL | Qt::Key_O));
    Saveplaylistonexit1 =
        item(Playlists1, "Saveplaylistonexit1", "&Save playlist on exit", {}, true);
    settings1 = submenu(PopupMenu1, "settings1", "&Settings");
    Repeat = item(settings1, "Repeat", "&Repeat", QKeySequence(Qt::CTRL | Qt::Key_R), true);
    Style1 = submenu(settings1, "Style1", "S&tyle");
    Border1 = submenu(Style1, "Border1", "&Border");
    None1 = item(Border1, "None1", "&None");
    Default1 = item(Border1, "Default1", "&Default");
    Transparent1 = item(Border1, "Transparent1", "&Transparent");
    Theme1 = submenu(Style1, "Theme1", "&Form");
    Alwaysontop1 = item(Theme1, "Alwaysontop1", "Always on &top");
    NormalForm = item(Theme1, "NormalForm", "&Normal");
    Themes1 = item(Style1, "Themes1", "&Themes");
    Playlist1 = item(Style1, "Playlist1", "Play&list", QKeySequence(Qt::CTRL | Qt::Key_L));
    Hideplaylistifinactive1 =
        item(Style1, "Hideplaylistifinactive1", "Hide playlist if inactive", {}, true);
    Language1 = submenu(settings1, "Language1", "&Language");
    English1 = item(Language1, "English1", "&English", {}, true);
    Russian1 = item(Language1, "Russian1", "&Русский", {}, true);
    auto* languages = new QActionGroup(this);
    languages->setExclusive(true);
    languages->addAction(English1);
    languages->addAction(Russian1);
    English1->setChecked(true);
    Visual1 = submenu(settings1, "Visual1", "&Visual effects");
    Showfilenameostartbutton1 =
        item(Visual1, "Showfilenameostartbutton1", "S&how filename on start button", {}, true);
    Help1 = submenu(PopupMenu1, "Help1", "&Help");
    NQarnplayerhelp1 =
        item(Help1, "NQarnplayerhelp1", "Qarn player &help", QKeySequence(Qt::Key_F1));
    About1 = item(Help1, "About1", "&About");
    Advanced1 = submenu(PopupMenu1, "Advanced1", "&Advanced");
    Shownotes1 = item(Advanced1, "Shownotes1", "Show &notes", QKeySequence(Qt::Key_F2));
    Showcalc1 = item(Advanced1, "Showcalc1", "Show &calc", QKeySequence(Qt::Key_F3));
    Showpicviewer1 =
        item(Advanced1, "Showpicviewer1", "Show &pic viewer", QKeySequence(Qt::Key_F4));
    Setuntrancparent1 =
        item(Advanced1, "Setuntrancparent1", "&Set untransparent", QKeySequence(Qt::Key_F5));
    Minimize1 = item(PopupMenu1, "Minimize1", "&Minimize", QKeySequence(Qt::CTRL | Qt::Key_M));
    Exit1 = item(PopupMenu1, "Exit1", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X));

    // The independent toggles show their tick as a dot, as the language pair does. A menu draws
    // the dot for an item of an exclusive group; a group of one that may be left empty keeps
    // the item a free toggle.
    for (QAction* toggle : {Randomplay1, Saveplaylistonexit1, Repeat, Hideplaylistifinactive1,
                            Showfilenameostartbutton1}) {
        auto* group = new QActionGroup(toggle);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(toggle);
    }
}

// A key runs the first item that carries it in menu order (each item before its submenu's
// items); a later item with the same key only shows it.
void TFormOfQarn::assignShortcuts() {
    QList<QKeySequence> taken;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            const QKeySequence key = a->property(kShortcutProperty).value<QKeySequence>();
            if (!key.isEmpty()) {
                if (taken.contains(key)) {
                    a->setProperty(kShownShortcutProperty, key);
                    setMenuCaption(a, a->text().section('\t', 0, 0));
                } else {
                    taken << key;
                    a->setShortcut(key);
                    // Shortcuts of a context menu work only once the window carries the item.
                    addAction(a);
                }
            }
            if (a->menu())
                walk(a->menu());
        }
    };
    walk(PopupMenu1);
}

void TFormOfQarn::setMenuCaption(QAction* item, const QString& caption) {
    const QKeySequence shown = item->property(kShownShortcutProperty).value<QKeySequence>();
    item->setText(shown.isEmpty() ? caption
                                  : caption + '\t' + shown.toString(QKeySequence::NativeText));
}

void TFormOfQarn::createComponents() {
    MediaPlayer1 = new MediaDevice(this);
    MediaPlayer1->setObjectName("MediaPlayer1");
    MediaPlayer1->setCdDevice(m_startup.cdDevice);
    connect(MediaPlayer1, &MediaDevice::stoppedOnItsOwn, this, &TFormOfQarn::markNotPlaying);

    // The context menu from the keyboard: the Menu key opens it through Qt; Shift+F10 here.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        QWidget* at = focusWidget() ? focusWidget() : this;
        PopupMenu1->popup(at->mapToGlobal(at->rect().center()));
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    Timer1->start();

    TrayIcon = new qarn::PlayerTrayIcon(qarn::programIcon(), this);
    TrayIcon->setObjectName("TrayIcon");
    TrayIcon->setContextMenu(PopupMenu1);
    // Looking up the tray host can take a while; the window comes first.
    QTimer::singleShot(0, TrayIcon, [this] {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            TrayIcon->showInTray();
    });
}

QFileDialog* TFormOfQarn::OpenD() {
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this);
        m_openDialog->setObjectName("OpenD");
        if (!m_dialogFolder.isEmpty())
            m_openDialog->setDirectory(m_dialogFolder);
        m_openDialog->setFileMode(QFileDialog::ExistingFiles);
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_openDialog->setNameFilters(qarn::openDialogFilters());
    }
    return m_openDialog;
}

QFileDialog* TFormOfQarn::SaveDialog1() {
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog(this);
        m_saveDialog->setObjectName("SaveDialog1");
        if (!m_dialogFolder.isEmpty())
            m_saveDialog->setDirectory(m_dialogFolder);
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setNameFilters({qarn::nameFilter("Qarn playlist", {"qpl"})});
        m_saveDialog->setDefaultSuffix(QStringLiteral("qpl"));
    }
    return m_saveDialog;
}

void TFormOfQarn::bindHandlers() {
    using qarn::guarded;
    auto click = [this](QAction* a, void (TFormOfQarn::*handler)()) {
        connect(a, &QAction::triggered, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    auto picture = [this](qarn::PictureBox* p, void (TFormOfQarn::*handler)()) {
        connect(p, &qarn::PictureBox::clicked, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };

    picture(Play, &TFormOfQarn::PlayClick);
    picture(Pause, &TFormOfQarn::PlayClick);
    picture(Stop, &TFormOfQarn::StopClick);
    picture(CdEject, &TFormOfQarn::CdEjectClick);
    picture(Eject, &TFormOfQarn::EjectClick);
    picture(RepeatT, &TFormOfQarn::RepeatTClick);
    picture(RepeatF, &TFormOfQarn::RepeatFClick);
    picture(Minimity, &TFormOfQarn::Minimize1Click);
    connect(Image1, &qarn::PictureBox::mouseMoved, this,
            [this] { guarded([&] { Image1MouseMove(); }); });
    connect(VolumeT, &qarn::PictureBox::mouseMoved, this,
            [this] { guarded([&] { VolumeTMouseMove(); }); });
    // Pressed from the keyboard or a reader, the two pictures that show a bar on hover show it
    // and hand it the focus, for the arrows.
    connect(Image1, &qarn::PictureBox::clicked, this, [this] {
        guarded([&] {
            Image1MouseMove();
            if (Image1->hasFocus())
                TrackBar2->setFocus(Qt::TabFocusReason);
        });
    });
    connect(VolumeT, &qarn::PictureBox::clicked, this, [this] {
        guarded([&] {
            VolumeTMouseMove();
            if (VolumeT->hasFocus())
                TrackBar3->setFocus(Qt::TabFocusReason);
        });
    });
    connect(Tracks, &qarn::UpDownArrows::clicked, this,
            [this](qarn::UpDownArrows::Button b) { guarded([&] { TracksClick(b); }); });
    connect(Exity, &QToolButton::clicked, this, [this] { guarded([&] { ExityClick(); }); });
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this] { guarded([&] { TrackBar1Change(); }); });
    connect(TrackBar2, &QSlider::valueChanged, this,
            [this] { guarded([&] { TrackBar2Change(); }); });
    connect(TrackBar3, &QSlider::valueChanged, this,
            [this] { guarded([&] { TrackBar3Change(); }); });
    connect(PlayList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { Playlist->markCurrent(current.row()); });
    connect(PlayList, &QListView::doubleClicked, this,
            [this] { guarded([&] { PlayListDblClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([&] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([&] { Button2Click(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([&] { Timer1Timer(); }); });

    click(Open1, &TFormOfQarn::EjectClick);
    click(Play1, &TFormOfQarn::PlayClick);
    click(Stop1, &TFormOfQarn::Stop1Click);
    click(Nexttrack1, &TFormOfQarn::Nexttrack1Click);
    click(Lasttrack1, &TFormOfQarn::Lasttrack1Click);
    click(Randomplay1, &TFormOfQarn::Randomplay1Click);
    click(Del1, &TFormOfQarn::Del1Click);
    click(Saveplaylist1, &TFormOfQarn::Saveplaylist1Click);
    click(Clearcurretplaylis1, &TFormOfQarn::Clearcurretplaylis1Click);
    click(Saveplaylistonexit1, &TFormOfQarn::Saveplaylistonexit1Click);
    click(Repeat, &TFormOfQarn::RepeatClick);
    click(None1, &TFormOfQarn::None1Click);
    click(Default1, &TFormOfQarn::Default1Click);
    click(Transparent1, &TFormOfQarn::Transparent1Click);
    click(Alwaysontop1, &TFormOfQarn::Alwaysontop1Click);
    click(NormalForm, &TFormOfQarn::NormalFormClick);
    click(Themes1, &TFormOfQarn::Themes1Click);
    click(Playlist1, &TFormOfQarn::Playlist1Click);
    click(Hideplaylistifinactive1, &TFormOfQarn::Hideplaylistifinactive1Click);
    click(English1, &TFormOfQarn::English1Click);
    click(Russian1, &TFormOfQarn::Russian1Click);
    click(Showfilenameostartbutton1, &TFormOfQarn::Showfilenameostartbutton1Click);
    click(NQarnplayerhelp1, &TFormOfQarn::NQarnplayerhelp1Click);
    click(About1, &TFormOfQarn::About1Click);
    click(Shownotes1, &TFormOfQarn::Shownotes1Click);
    click(Showcalc1, &TFormOfQarn::Showcalc1Click);
    click(Showpicviewer1, &TFormOfQarn::Showpicviewer1Click);
    click(Setuntrancparent1, &TFormOfQarn::Setuntrancparent1Click);
    click(Minimize1, &TFormOfQarn::Minimize1Click);
    click(Exit1, &TFormOfQarn::Exit1Click);

    connect(TrayIcon, &qarn::PlayerTrayIcon::clicked, this,
            [this] { guarded([&] { PlayClick(); }); });
    connect(TrayIcon, &qarn::PlayerTrayIcon::doubleClicked, this,
            [this] { guarded([&] { TrayRestore(); }); });
    // A StatusNotifier host has no double click: its activation brings back a window hidden in
    // the tray, and plays or pauses otherwise.
    connect(TrayIcon, &qarn::PlayerTrayIcon::activatedByHost, this, [this] {
        guarded([&] {
            if (m_inTray)
                TrayRestore();
            else
                PlayClick();
        });
    });
    // New tick marks for a new length, and the handles where they now stand.
    connect(TrackBar1, &QSlider::rangeChanged, this, [this] { keyShapeChanged(); });
    for (QSlider* slider : {TrackBar1, TrackBar2, TrackBar3}) {
        connect(slider, &QSlider::valueChanged, this, [this, slider] { keyHandleMoved(slider); });
        connect(slider, &QSlider::sliderMoved, this, [this, slider] { keyHandleMoved(slider); });
    }
    // The focused control is kept out of the colour key's cut.
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if ((old && isAncestorOf(old)) || (now && isAncestorOf(now)))
                keyShapeChanged();
        });
    // Qt's windows losing the focus to the engine's video window leave the player active: the
    // window manager says when the focus goes to another program's window.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                guarded([&] {
                    if (state == Qt::ApplicationActive)
                        ApplicationEvents1Activate();
                    else if (state == Qt::ApplicationInactive &&
                             !qarn::activeWindowIsOurs().value_or(false))
                        ApplicationEvents1Deactivate();
                });
            });
    m_activeWatch = new qarn::ActiveWindowWatch(this);
    connect(m_activeWatch, &qarn::ActiveWindowWatch::changed, this, [this] {
        guarded([&] {
            const std::optional<bool> ours = qarn::activeWindowIsOurs();
            if (ours == true && !AppActive)
                ApplicationEvents1Activate();
            else if (ours == false && AppActive &&
                     QGuiApplication::applicationState() != Qt::ApplicationActive)
                ApplicationEvents1Deactivate();
        });
    });
}

bool TFormOfQarn::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // Pause shows over Play while playing: one of the two is the button.
        if (watched == Pause)
            playButtonSwapped();
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
        if (watched->parent() == Panel1)
            autoSizeToContents();
        if (watched == Panel1 || isContentOfPanels(watched))
            keyShapeChanged();
        break;
    case QEvent::ToolTipChange:
        // The label's hint is the file's name, set wherever a file is opened.
        if (watched == Label1)
            updateSpokenStatus();
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape && (watched == HelpText || watched == Button2)) {
            qarn::guarded([&] { Button2Click(); });
            return true;
        }
        if (key == Qt::Key_Escape && (watched == DirectoryListBox1 || watched == Button1)) {
            Panel3->hide(); // left as it was: no theme applied
            return true;
        }
        if (watched == TrackBar1) {
            const int step = key == Qt::Key_Right || key == Qt::Key_Up    ? +1
                             : key == Qt::Key_Left || key == Qt::Key_Down ? -1
                                                                          : 0;
            if (step != 0) {
                qarn::guarded([&] { seekByKeys(step * kKeySeekMs); });
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // a press soon after a click
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (watched == Panel2 || watched == Label1 || watched == PlayList->viewport() ||
            watched == Panel3 || watched == GroupBox1) {
            auto* me = static_cast<QMouseEvent*>(e);
            auto* w = static_cast<QWidget*>(watched);
            if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
                qarn::guarded([&] { Panel2MouseDown(w, me); });
            else if (m_dragSource == w && dragBackground(me))
                return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void TFormOfQarn::playButtonSwapped() {
    const bool paused = !Pause->isVisible();
    const bool hadFocus = Play->hasFocus() || Pause->hasFocus();
    const bool marked = Play->focusMarkShown() || Pause->focusMarkShown();
    Play->setProperty(qarn::kCoveredProperty, !paused);
    Play->setFocusPolicy(paused ? Qt::TabFocus : Qt::NoFocus);
    qarn::PictureBox* shown = paused ? Play : Pause;
    // The keyboard stays on the button; a reader hears what it does now.
    if (hadFocus)
        shown->setFocus(marked ? Qt::TabFocusReason : Qt::OtherFocusReason);
    qarn::announceNameChange(shown);
}

void TFormOfQarn::Panel2MouseDown(QWidget* sender, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // In the playlist only its empty part moves the window; rows are for selecting.
    if (sender == PlayList->viewport() && PlayList->indexAt(event->position().toPoint()).isValid())
        return;
    m_drag = Drag::Pressed;
    m_dragSource = sender;
    m_dragFrom = event->globalPosition().toPoint();
}

// The move starts only once the pointer moves with the button held: a window manager asked to
// move the window after the button is up already follows the pointer until the next click.
bool TFormOfQarn::dragBackground(QMouseEvent* e) {
    const QPoint at = e->globalPosition().toPoint();
    const bool held = e->buttons() & Qt::LeftButton;
    if (e->type() == QEvent::MouseButtonRelease || !held) {
        // Seen by us, the release was not caught by the window manager: its move is called off.
        if (m_drag == Drag::ByWindowManager)
            qarn::cancelWindowManagerMove(*this, at);
        const bool dragged = m_drag != Drag::Pressed;
        m_drag = Drag::None;
        m_dragSource = nullptr;
        return dragged;
    }
    if (e->type() != QEvent::MouseMove)
        return false;
    if (m_drag == Drag::Pressed) {
        if ((at - m_dragFrom).manhattanLength() < QApplication::startDragDistance())
            return true;
        m_dragOffset = m_dragFrom - framePlace();
        // The window manager moves the window from where the pointer is when it takes over: the
        // way come since the press is made first, so the spot pressed stays under the pointer.
        move(at - m_dragOffset);
        if (windowHandle() && windowHandle()->startSystemMove()) {
            m_drag = Drag::ByWindowManager;
            return true;
        }
        // No window manager to hand the move to: follow the pointer ourselves.
        m_drag = Drag::Ourselves;
    }
    // Still told of the pointer, the window manager has not taken the move up: follow it here.
    else if (m_drag == Drag::ByWindowManager)
        m_drag = Drag::Ourselves;
    if (m_drag == Drag::Ourselves)
        move(at - m_dragOffset);
    return true;
}

void TFormOfQarn::contextMenuEvent(QContextMenuEvent* e) {
    PopupMenu1->popup(e->globalPos());
    e->accept();
}

void TFormOfQarn::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange) {
        noteMinimizedState();
        // Minimized by the window manager: with a tray the window leaves the taskbar too.
        // Hiding inside the state change would be undone by it.
        if (isMinimized() && !m_inTray && trayHoldsTheWindow())
            QTimer::singleShot(0, this, [this] {
                if (isMinimized() && trayHoldsTheWindow()) {
                    m_inTray = true;
                    hide();
                }
            });
        // The size is the content's: a window manager's maximize or full screen is undone.
        if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            QTimer::singleShot(0, this, [this] {
                setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
            });
    }
    QWidget::changeEvent(e);
}

// The stored place is the frame's, as pos() reads it at close. Before the first show the frame
// is not known, and QWidget places the inside there: the window would climb by its title bar at
// each start. Told to the native window last thing before it is mapped, the place is the frame's
// (the window manager is asked to keep the frame's corner there).
void TFormOfQarn::showEvent(QShowEvent* e) {
    if (m_framePlace && !e->spontaneous()) {
        if (QWindow* native = windowHandle(); native && pos() == *m_framePlace)
            native->setFramePosition(*m_framePlace);
        m_framePlace.reset();
    }
    QWidget::showEvent(e);
}

void TFormOfQarn::resizeEvent(QResizeEvent* e) {
    keyShapeChanged();
    QWidget::resizeEvent(e);
}

void TFormOfQarn::closeEvent(QCloseEvent* e) {
    if (!m_closing) {
        m_closing = true;
        // A second copy started from now on finds nobody, rather than a player that is going.
        if (m_channel)
            m_channel->close();
        qarn::guarded([&] { FormClose(); });
    }
    e->accept();
    // Closing the main window ends the program, whatever accessory windows are open.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TFormOfQarn::ExityClick() {
    close();
}

void TFormOfQarn::Exit1Click() {
    markNotPlaying();
    close();
}
