#pragma once
// Remembering where each secondary window was and how big, in the [Windows]
// section of the settings file, keyed by the window's object name. Restoring
// keeps the window on a monitor that exists now.
class QWidget;

void CentreWindow(QWidget *w);
void RestoreWindowPosition(QWidget *w, bool keepOnMonitor);
void RestoreWindowSize(QWidget *w, bool keepOnMonitor);
void SaveWindowPosition(QWidget *w);
void SaveWindowSize(QWidget *w);
