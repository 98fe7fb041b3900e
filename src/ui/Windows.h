// The program's five windows: the main window and the About box are made at start, the
// calculator, notes and picture viewer when first asked for (AccessoryWindows.h); each lives
// until the program ends. Null while not made.
#pragma once

class TFormOfQarn;
class TForm2;
class TForm3;
class TImageViewerOfQarn;
class TAboutQarn;

extern TFormOfQarn* FormOfQarn;
extern TForm2* Form2;
extern TForm3* Form3;
extern TImageViewerOfQarn* ImageViewerOfQarn;
extern TAboutQarn* AboutQarn;
