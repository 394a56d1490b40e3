// The main window and dialogs grow here.
