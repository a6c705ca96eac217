#include "output/OutputFormats.h"
