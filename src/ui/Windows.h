// The program's five windows, created once at start in this order and living until it ends.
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
