// Built by the layer_boundaries test, which expects it not to compile: cli/ and ui/ do not see each other.
#include "ui/MainWindow.h"
