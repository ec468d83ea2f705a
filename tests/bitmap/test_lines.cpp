#include "BitmapTestUtil.h"
