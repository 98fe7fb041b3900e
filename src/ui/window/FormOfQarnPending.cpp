// Handlers whose behaviour is not built yet. They are connected so the controls and menu are
// complete; each moves to its subsystem's file when its behaviour is built.
#include "ui/window/FormOfQarn.h"

void TFormOfQarn::Shownotes1Click() {}
void TFormOfQarn::Showcalc1Click() {}
void TFormOfQarn::Showpicviewer1Click() {}
