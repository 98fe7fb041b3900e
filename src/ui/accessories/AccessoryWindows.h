// The four accessory windows.
#pragma once

#include "ui/accessories/AboutQarn.h"
#include "ui/accessories/Calculator.h"
#include "ui/accessories/ImageViewer.h"
#include "ui/accessories/Notes.h"
