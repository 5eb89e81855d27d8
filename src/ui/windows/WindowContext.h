#pragma once

class Core;
class Dialogs;

// What every window of the program is given: the core it reads and writes through, and the dialogs
// service for its messages.
struct WindowContext {
    Core& core;
    Dialogs& dialogs;
};
