#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

// How long a load or a save waits for another program's lock on the file, in milliseconds,
// before it gives up as if the file could not be opened.
const int FILE_LOCK_WAIT_MS = 3000;

// How a save ended. OPEN_FAILED: nothing could be opened or created under the name (its
// folder is missing or may not be written for a new file, the file may not be written, a FIFO
// has no reader); WRITE_FAILED: the name could be opened, but the content did not reach the
// file in full (no space, a file size limit, the name is a folder, the callback left its
// stream failed). SAVED: the whole content is in the file.
enum class SaveOutcome { SAVED, OPEN_FAILED, WRITE_FAILED };

// Writes the text that writeContent produces to path, replacing the file's content as one step
// where that keeps what the file was.
//
// - A symbolic link is followed to the file it names (a dangling one to the name it holds):
//   that file is written, the link stays.
// - A regular file with a single name, in a folder the caller may write, whose owner, group,
//   permissions, ACL and extended attributes the new file can take, is replaced: the content
//   goes into a fresh file beside it (a short hidden name, so any name that fits can be saved),
//   which gets exactly those (and no ACL inherited from the folder) and then takes its name.
//   Otherwise (a second hard link, another owner, a read-only folder, an attribute the caller
//   may not set) it is rewritten in place: its old content is read first and put back if the
//   write fails (unless the caller may write but not read it). Either way a failed save leaves
//   the earlier file as it was.
// - A file that is rewritten in place is held under the exclusive advisory lock of InputFile
//   from before its old content is read until the write is done; a lock that another program
//   holds is waited for FILE_LOCK_WAIT_MS at most, then the save fails as OPEN_FAILED.
// - A new file is made the same way and gets the permissions any newly created file gets.
// - Anything else (a FIFO, a device) is written in place as an ordinary open would, except that
//   a FIFO without a reader is refused at once instead of waiting for one.
// - An existing file the caller may not write is refused, as opening it would be.
//
// No file of the save's own is left behind: not on failure, and not when SIGTERM, SIGINT, SIGHUP
// or SIGQUIT ends the program during the save (the temporary file is removed, then the program ends
// as the signal ends it; a signal the program ignores stays ignored). SIGXFSZ is ignored from
// the first save on, so a file size limit fails the write instead of ending the program.
// writeContent is called once the file is open (not at all when it cannot be opened); an
// exception it throws passes through, with nothing left behind and the earlier file intact.
SaveOutcome saveFile(const std::string& path,
                     const std::function<void(std::ostream&)>& writeContent);

// A regular file (or a link to one) opened for reading as one whole: for as long as the
// object lives it holds a shared advisory lock on the file (flock on POSIX, LockFileEx on
// Windows), so that a save that rewrites the file in place, which holds the exclusive lock
// while it writes, is never seen half done. A lock that another program holds is waited for
// FILE_LOCK_WAIT_MS at most; after that the file does not open, as a name that cannot be
// opened does not. Where the file system has no locks the file opens without one. The bytes
// come as they are in the file (no line-end translation on any system); a read that fails
// marks the stream bad.
class InputFile {
  public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the name could not be opened (or is not a regular file), or its lock did not
    // come in time; the stream then reads nothing and is bad.
    bool isOpen() const { return buffer != nullptr; }
    std::istream& stream() { return in; }

  private:
    std::unique_ptr<std::streambuf> buffer;
    std::istream in;
};
