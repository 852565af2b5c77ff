// The panel's Save world and Open world on the page: the file passes through Emscripten's in-memory file system on
// its way to a download or from an upload, so that the desktop's own code writes and reads it (content sniffing
// included) and says the same things.
#include "web/WorldFiles.h"

#include "testbed/framework/Panel.h"
#include "testbed/framework/Shell.h"

#include <emscripten.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

const char* const k_worldFilesNote = "Save downloads under this name; Open uploads a file.";

namespace
{

// Where the files wait, for as long as a save or an open takes. Made the working folder, so that a file is known
// by its plain name and every message shows only that.
constexpr const char* k_scratchFolder = "/qx-world-files";

bool EnterScratchFolder(std::string* message)
{
    static bool entered = false;
    if (!entered)
    {
        if ((::mkdir(k_scratchFolder, 0700) != 0 && errno != EEXIST) || ::chdir(k_scratchFolder) != 0)
        {
            *message = "the page has no room for files in memory";
            return false;
        }
        entered = true;
    }
    return true;
}

// The last part of a typed path: a download has a name, not a folder.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name == "." || name == ".." ? std::string() : name;
}

// The JavaScript below keeps to double quotes and has no "//" outside comments: the preprocessor reads it as C++
// tokens before it becomes text.

// Hands the file at `path` to the browser as a download called `name`. False when the file cannot be read.
EM_JS(int, qxWebOfferDownload, (const char* path, const char* name), {
    try {
        var bytes = FS.readFile(UTF8ToString(path));
        var url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
        var link = document.createElement("a");
        link.href = url;
        link.download = UTF8ToString(name);
        link.style.display = "none";
        document.body.appendChild(link);
        link.click();
        document.body.removeChild(link);
        // Not at once: the browser may not have read the blob yet.
        setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
        return 1;
    } catch (error) {
        return 0;
    }
});

// Opens the page's file picker (the input #world-file, made if the page has none). The chosen file is written into
// the working folder under its own name and opened through qxWebOpenWorldFile; a cancel or a failed read is said
// through qxWebWorldFileNote.
EM_JS(void, qxWebPickWorldFile, (), {
    var input = document.getElementById("world-file");
    if (!input) {
        input = document.createElement("input");
        input.type = "file";
        input.id = "world-file";
        input.style.display = "none";
        document.body.appendChild(input);
    }
    var note = function (text) { Module.ccall("qxWebWorldFileNote", null, ["string"], [text]); };
    if (!input.qxWorldFiles) {
        input.qxWorldFiles = true;
        input.addEventListener("change", function () {
            var file = input.files && input.files[0];
            // Cleared, so that choosing the same file again is a change too.
            input.value = "";
            if (!file) return;
            var name = file.name.split("/").join("_") || "world";
            file.arrayBuffer().then(function (buffer) {
                try {
                    FS.writeFile(name, new Uint8Array(buffer));
                } catch (error) {
                    note("Open: the page has no room for " + name);
                    return;
                }
                Module.ccall("qxWebOpenWorldFile", "number", ["string"], [name]);
            }, function (error) {
                note("Open: cannot read " + name + ": " + error);
            });
        });
        input.addEventListener("cancel", function () { note("Open: no file chosen"); });
    }
    input.click();
});

} // namespace

bool DownloadWorld(const char* path, bool exactSnapshot, std::string* message)
{
    const std::string name = BaseName(path != nullptr ? path : "");
    if (name.empty())
    {
        *message = "Save: no file name";
        return false;
    }
    if (!EnterScratchFolder(message) || !SaveWorld(name.c_str(), exactSnapshot, message))
    {
        return false;
    }
    const bool offered = qxWebOfferDownload(name.c_str(), name.c_str()) != 0;
    std::remove(name.c_str());
    if (!offered)
    {
        *message = "Save: the browser took no download of " + name;
        return false;
    }
    *message = std::string(SavesAsJson(name, exactSnapshot) ? "Downloaded a JSON document as " : "Downloaded a snapshot as ") +
               name;
    return true;
}

bool UploadWorld(const char*, std::string* message)
{
    if (!EnterScratchFolder(message))
    {
        return false;
    }
    qxWebPickWorldFile();
    *message = "Open: choose a world file";
    return true;
}

extern "C"
{

    /// Opens the uploaded file `name` (in the working folder) as the desktop's Open world opens a path, says in the
    /// panel what it did, and takes the name for the next download. 1 when it opened.
    EMSCRIPTEN_KEEPALIVE int qxWebOpenWorldFile(const char* name)
    {
        std::string message;
        const bool opened = OpenWorld(name, &message);
        std::remove(name);
        PanelSetFileMessage(message);
        if (opened)
        {
            PanelWorldPath() = name;
        }
        return opened ? 1 : 0;
    }

    /// Says `text` in the panel's World section.
    EMSCRIPTEN_KEEPALIVE void qxWebWorldFileNote(const char* text)
    {
        PanelSetFileMessage(text);
    }
}
