#include "Sis.h"
