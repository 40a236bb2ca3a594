#pragma once

#include <functional>
#include <ostream>
#include <string>

// How a save ended. OPEN_FAILED: nothing could be opened or created under the name (the
// folder is missing, the file may not be written, a FIFO has no reader); WRITE_FAILED: it
// could be opened, but the content could not be written in full (no space, a file size limit,
// the name is a folder). SAVED: the whole content is in the file.
enum class SaveOutcome { SAVED, OPEN_FAILED, WRITE_FAILED };

// Writes the text that writeContent produces to path, replacing the file's content as one
// step. The new content goes into a fresh file beside the old one, which then takes the old
// one's name. A new file gets the permissions any newly created file gets; a replaced file
// keeps its own. A symbolic link is followed: the file it names is written and the link stays.
// An existing file that may not be written is refused (OPEN_FAILED) as opening it would be.
// On any failure the earlier file is left as it was and no file of the save's own remains.
SaveOutcome saveFile(const std::string& path,
                     const std::function<void(std::ostream&)>& writeContent);
