#pragma once

#include <string>

// The panel's Save world and Open world on the page, which has no file system of the user's.

// Said in the panel above the name field.
extern const char* const k_worldFilesNote;

// Writes the running world as the desktop's Save world does (a JSON document or a snapshot, as SavesAsJson says)
// and hands it to the browser as a download named after the last part of `path`.
bool DownloadWorld(const char* path, bool exactSnapshot, std::string* message);

// Asks the browser for a file to upload (the page's file picker). The world opens once the browser has read the
// file, later than this returns, and what that says replaces `message` in the panel.
bool UploadWorld(const char* path, std::string* message);
