// The main window: its controls, its menu and the program-wide state it owns.
#pragma once

#include "core/command/StartupPending.h"
#include "core/playlist/Navigation.h"
#include "ui/window/Controls.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class MediaDevice;

namespace qarn {
class ActiveWindowWatch;
class CommandChannelServer;

// What the process hands the window when it starts.
struct StartupInputs {
    QString argument;   // the first command-line argument; empty when there is none
    QString socketPath; // where a second copy's command line arrives; empty: no channel
    QString cdDevice;   // the CD: a drive or a .cue image; empty: libcdio's default drive
};

class CdDoor;
class PlaylistModel;
class SystemVolume;
} // namespace qarn

class TFormOfQarn : public QWidget {
    Q_OBJECT
public:
    // Without runFormCreate the window stays as designed (tests of the stored layout).
    explicit TFormOfQarn(qarn::StartupInputs startup = {}, bool runFormCreate = true);
    ~TFormOfQarn() override;

    // ---- Controls, under their stored names --------------------------------------------
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    qarn::PictureBox* Play = nullptr;
    qarn::PictureBox* Pause = nullptr;
    qarn::PictureBox* Stop = nullptr;
    qarn::PictureBox* CdEject = nullptr;
    qarn::PictureBox* Eject = nullptr;
    qarn::UpDownArrows* Tracks = nullptr;
    QToolButton* Exity = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* Label1 = nullptr;
    qarn::PictureBox* Image1 = nullptr;
    qarn::PictureBox* RepeatT = nullptr;
    qarn::PictureBox* RepeatF = nullptr;
    qarn::PictureBox* VolumeT = nullptr;
    qarn::PictureBox* Minimity = nullptr;
    QListView* PlayList = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label2 = nullptr;
    qarn::DirectoryListBox* DirectoryListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QSlider* TrackBar2 = nullptr;
    QSlider* TrackBar3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* HelpText = nullptr;
    QPushButton* Button2 = nullptr;
    MediaDevice* MediaPlayer1 = nullptr;

    // ---- Non-visual components ---------------------------------------------------------
    QTimer* Timer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    qarn::PlayerTrayIcon* TrayIcon = nullptr;
    // Created on first use: start-up stays lean.
    QFileDialog* OpenD();
    QFileDialog* SaveDialog1();
    // What the dialogs ask the user; tests put their own answers here.
    std::function<QStringList()> chooseFilesToOpen;
    std::function<QString()> chooseFileToSave;

    // ---- Context menu ------------------------------------------------------------------
    QAction* Open1 = nullptr;
    QAction* Play1 = nullptr;
    QAction* Stop1 = nullptr;
    QMenu* Playlists1 = nullptr;
    QAction* Nexttrack1 = nullptr;
    QAction* Lasttrack1 = nullptr;
    QAction* Randomplay1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Del1 = nullptr;
    QAction* Saveplaylist1 = nullptr;
    QAction* Clearcurretplaylis1 = nullptr;
    QAction* Saveplaylistonexit1 = nullptr;
    QMenu* settings1 = nullptr;
    QAction* Repeat = nullptr;
    QMenu* Style1 = nullptr;
    QMenu* Border1 = nullptr;
    QAction* None1 = nullptr;
    QAction* Default1 = nullptr;
    QAction* Transparent1 = nullptr;
    QMenu* Theme1 = nullptr;
    QAction* Alwaysontop1 = nullptr;
    QAction* NormalForm = nullptr;
    QAction* Themes1 = nullptr;
    QAction* Playlist1 = nullptr;
    QAction* Hideplaylistifinactive1 = nullptr;
    QMenu* Language1 = nullptr;
    QAction* English1 = nullptr;
    QAction* Russian1 = nullptr;
    QMenu* Visual1 = nullptr;
    QAction* Showfilenameostartbutton1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* NQarnplayerhelp1 = nullptr;
    QAction* About1 = nullptr;
    QMenu* Advanced1 = nullptr;
    QAction* Shownotes1 = nullptr;
    QAction* Showcalc1 = nullptr;
    QAction* Showpicviewer1 = nullptr;
    QAction* Setuntrancparent1 = nullptr;
    QAction* Minimize1 = nullptr;
    QAction* Exit1 = nullptr;

    // Sets a menu item's caption and keeps the shortcut text shown beside it.
    static void setMenuCaption(QAction* item, const QString& caption);

    // ---- Program-wide state ------------------------------------------------------------
    // The playlist: full paths, and the names PlayList shows, held together.
    qarn::PlaylistModel* Playlist = nullptr;
    const QStringList& PathList() const;
    // The caret item of PlayList, independent of its selection; -1 when there is none.
    int CurrentIndex() const;
    void setCurrentIndex(int index);

    void* StartButton = nullptr; // no taskbar Start button on this platform
    // The volume found at start, shown on the bar; unknown when no sound server answered.
    std::uint32_t SavedVolume = 0;
    bool SavedVolumeKnown = false;
    qarn::SystemVolume* systemVolume();
    // The door of the device's CD, made on first use; tests put a stand-in here.
    qarn::CdDoor* cdDoor();
    void setCdDoor(std::unique_ptr<qarn::CdDoor> door);
    QString ThemePath;
    bool IsPlaying = false;
    bool IsEnglish = true;
    // Flipped by each minimize and each restore of the window.
    bool IsMinimized = false;
    bool CdDoorOpen = false;
    int CdTrack = 0;
    int TransparencyBarIdle = 0;
    int VolumeBarIdle = 10;

    // ---- Named operations --------------------------------------------------------------
    bool GetLanguage() const { return IsEnglish; }
    void SetLanguage(bool english) { IsEnglish = english; }
    void LangCh();
    void ThemeCreator(const QString& theme);
    void Start();
    // The playing state and its two signs (the Pause picture, the Play1 caption) set together.
    void markPlaying();
    void markNotPlaying();
    // Parts of markPlaying and markNotPlaying, for the commands that set them on either side
    // of a step the device may refuse; each says which commands and why.
    void markPlayingBeforeOpen();
    void showPlayingBeforePlay();
    void markNotPlayingBeforeStop();
    // Playlist entry n opened and played from its start, and made the current one.
    void playEntry(int n);
    // TrackBar1 spans the media length.
    void setPositionRange(qint64 length);
    // The text of a forwarded command line, already checked for the marker.
    void OnWM_COPYDATA(const QString& text);

    // ---- Handlers ----------------------------------------------------------------------
    void FormCreate();
    // The last step of creation: fill the playlist from the command-line argument, the last
    // file or "Last.qpl", and maybe play. Runs once the window is up, and never holds it: a
    // file that only gets named is opened later (MediaDevice::OpenLater), and for one that plays
    // at once the media module loads off the window's thread first.
    void loadStartupMedia(const QString& argument);
    // True until the start-up's media steps are done; forwarded commands wait for them.
    bool startupPending() const { return m_start.pending(); }
    // Asks for the system volume; SavedVolume and the volume bar follow when a server answers.
    void readSystemVolume();
    void FormClose();
    void PlayClick();
    void StopClick();
    void Stop1Click();
    void CdEjectClick();
    void EjectClick();
    enum class ChosenBy { Dialog, Drop };
    void openChosenFiles(const QStringList& chosen, ChosenBy by);
    void TracksClick(qarn::UpDownArrows::Button button);
    void ExityClick();
    void Exit1Click();
    void TrackBar1Change();
    // The position bar's arrow keys: a file plays on from the new place.
    void seekByKeys(qint64 delta);
    static constexpr qint64 kKeySeekMs = 5000;
    void TrackBar2Change();
    void TrackBar3Change();
    void Panel2MouseDown(QWidget* sender, QMouseEvent* event);
    void Image1MouseMove();
    void VolumeTMouseMove();
    void RepeatTClick();
    void RepeatFClick();
    void RepeatClick();
    void Minimize1Click();
    void PlayListDblClick();
    void Button1Click();
    void Button2Click();
    void Timer1Timer();
    void ApplicationEvents1Activate();
    void ApplicationEvents1Deactivate();
    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();
    void Nexttrack1Click();
    void Lasttrack1Click();
    void Randomplay1Click();
    void Del1Click();
    void Saveplaylist1Click();
    void Clearcurretplaylis1Click();
    void Saveplaylistonexit1Click();
    void None1Click();
    void Default1Click();
    void Transparent1Click();
    void Alwaysontop1Click();
    void NormalFormClick();
    void Themes1Click();
    void Playlist1Click();
    void Hideplaylistifinactive1Click();
    void English1Click();
    void Russian1Click();
    void Showfilenameostartbutton1Click();
    void NQarnplayerhelp1Click();
    void About1Click();
    void Shownotes1Click();
    void Showcalc1Click();
    void Showpicviewer1Click();
    void Setuntrancparent1Click();

    // While AutoSize is on, the window's inner area follows the visible controls of Panel1;
    // while it is off, the window keeps its size and cuts off what lies beyond its edge.
    bool AutoSize = true;
    void setAutoSize(bool on);
    void autoSizeToContents();

    // ---- Window style: border, colour key, stacking, the main panel's colour
    bool frameless() const;
    void setFrameless(bool on);
    bool staysOnTop() const;
    void setStaysOnTop(bool on);
    // With the key on, every pixel the window draws in the key colour is left out: the window's
    // shape is what it draws in any other colour (and the sliders' handles wherever they may
    // move), and clicks there reach what lies below.
    bool colourKey() const { return m_colourKey; }
    void setColourKey(bool on);
    // A colour stored with red in the low byte.
    void setPanelColour(quint32 colour);
    // The exit button and the track arrows become ellipses.
    void giveRoundedShapes();
    // Recomputes the shape now; otherwise it follows changes of the content on its own.
    void updateKeyShape();
    // What one control draws changed, and nothing else: only its place is drawn again.
    void keyAreaChanged(const QWidget* control);
    // How often the shape has been computed.
    int keyShapeUpdates() const { return m_keyShapeUpdates; }

    // ---- Tray: minimizing into it and restoring from it
    // With a tray the window is hidden and the tray icon alone stands for it; without one it
    // is minimized to the taskbar. Either way its minimize event follows.
    void TrayMinimize();
    // Restores a minimized window (its restore event follows), then shows, raises and
    // activates it. Showing the calculator or the notes calls this too.
    void TrayRestore();
    // Whether the application is the active (foreground) one; it counts as active from its start.
    bool AppActive = true;

    // ---- Forwarded commands
    // Starts listening for forwarded command lines (the window then carries its title).
    bool listenForCommands(const QString& socketPath);

protected:
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    QPoint framePlace() const;
    bool dragBackground(QMouseEvent* e);

private:
    void createControls();
    void createMenu();
    void createComponents();
    void assignShortcuts();
    void bindHandlers();

    void readSettings();
    void writeSettings();
    void runStartupSteps(const QString& argument, bool openLater);
    void showReopened(const QString& fileName);
    void finishStartup();
    void applyTheme();
    void layOutTheme(int space);
    void changeWindowFlags(Qt::WindowFlags which, bool on);
    // The shape is computed once the current event is handled, however many changes it brings.
    void keyShapeChanged();
    void scheduleKeyShape();
    // What the window draws in other colours than the key, within area.
    QRegion drawnWithoutKey(const QRect& area);
    void redrawKeyShape(const QRect& area);
    void applyKeyShape();
    // The sliders' handles where they stand now (an empty one for a hidden slider); the shape is
    // made again when one moves.
    QRect keyHandle(const QSlider* slider) const;
    QList<QRect> currentHandles() const;
    void keyHandleMoved(const QSlider* slider);
    void notesHiddenByItself();
    void calcHiddenByItself();
    // Keeps the keyboard and a screen reader on whichever of Play and Pause is shown.
    void playButtonSwapped();
    // The time-left label read with the name of the file playing; says so when either changes.
    void updateSpokenStatus();
    bool isContentOfPanels(const QObject* o) const;
    // Whether a tray icon is there to stand for the window while it is hidden.
    bool trayHoldsTheWindow() const;
    // Minimized is iconified by the window manager or hidden into the tray; each change of it
    // raises one minimize or restore event.
    void noteMinimizedState();
    // The tick's end-of-media choice made ahead of the end and queued on the device, so that the
    // next entry follows without a gap; dropped when what it was made from changes.
    void chooseAhead(qint64 millisecondsLeft);
    qarn::ChoiceInputs choiceInputs() const;

    std::unique_ptr<qarn::SystemVolume> m_systemVolume;
    std::unique_ptr<qarn::CdDoor> m_cdDoor;
    QPointer<QFileDialog> m_openDialog;
    QPointer<QFileDialog> m_saveDialog;
    QString m_dialogFolder;
    qarn::CommandChannelServer* m_channel = nullptr;
    qarn::ActiveWindowWatch* m_activeWatch = nullptr;
    QMetaObject::Connection m_focusWatch;
    qarn::StartupInputs m_startup;
    // A press on the background: the window moves once the pointer does with the button held.
    enum class Drag { None, Pressed, ByWindowManager, Ourselves };
    Drag m_drag = Drag::None;
    QWidget* m_dragSource = nullptr;
    QPoint m_dragFrom;   // where the press was, on the screen
    QPoint m_dragOffset; // from the frame's corner to the pointer
    bool m_closing = false;
    // From the close on: the volume's write-back is given up this long after it.
    static constexpr qint64 kExitVolumeWaitMs = 1500;
    QElapsedTimer m_exitClock;
    std::optional<QPoint> m_framePlace; // where the frame goes at the next show
    qarn::StartupPending m_start;
    bool m_inTray = false;
    bool m_minimized = false;
    bool m_colourKey = false;
    bool m_keyShapePending = false;
    bool m_keyShapeWhole = false; // more than the handles changed since the last shape
    QRegion m_keyDrawn;           // what the last drawing showed in other colours than the key
    QRegion m_keyRedraw;          // the controls that alone changed since (handles, time left)
    int m_keyShapeUpdates = 0;
    // The focus came by Tab or Shift+Tab (and is shown so), not by a click or activation.
    bool m_keyboardFocus = false;
    QList<QRect> m_keyHandles;              // as the present shape keeps them
    qarn::KeyEraser* m_keyEraser = nullptr; // only where a compositor draws the window
    std::optional<qarn::ChosenAhead> m_chosenAhead;
};
