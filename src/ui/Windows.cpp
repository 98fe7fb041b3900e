// The five windows' pointers; null until created and after the program has closed them.
#include "ui/Windows.h"

TFormOfQarn* FormOfQarn = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;
TImageViewerOfQarn* ImageViewerOfQarn = nullptr;
TAboutQarn* AboutQarn = nullptr;
