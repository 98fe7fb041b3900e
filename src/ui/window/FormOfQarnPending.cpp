// Handlers whose behaviour is not built yet. They are connected so the controls and menu are
// complete; each moves to its subsystem's file when its behaviour is built.
#include "ui/window/FormOfQarn.h"

void TFormOfQarn::TrackBar2Change() {}
void TFormOfQarn::Image1MouseMove() {}
void TFormOfQarn::Minimize1Click() {}
void TFormOfQarn::Button1Click() {}
void TFormOfQarn::ApplicationEvents1Activate() {
    AppActive = true;
}
void TFormOfQarn::ApplicationEvents1Deactivate() {
    AppActive = false;
}
void TFormOfQarn::ApplicationEvents1Minimize() {}
void TFormOfQarn::ApplicationEvents1Restore() {}
void TFormOfQarn::None1Click() {}
void TFormOfQarn::Default1Click() {}
void TFormOfQarn::Transparent1Click() {}
void TFormOfQarn::Alwaysontop1Click() {}
void TFormOfQarn::NormalFormClick() {}
void TFormOfQarn::Themes1Click() {}
void TFormOfQarn::Playlist1Click() {}
void TFormOfQarn::Showfilenameostartbutton1Click() {}
void TFormOfQarn::Setuntrancparent1Click() {}
