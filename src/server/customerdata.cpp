#include "customerdata.h"
