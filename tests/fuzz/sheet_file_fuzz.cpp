// Fuzz target: a sheet file through the model's reader.
//
// The input is a sheet file. It is read into a model of the program's size whose view draws
// through the in-process scripted back end; the sheet is then written out, read and written once
// more: a sheet that was read without error must read back from its own file to the very same
// file. Every read computes and shows each cell at most once (flashed), and a read without error
// shows each cell it leaves with a formula exactly once.
// Anything but an ErrorException escaping, a sanitizer report, a failed round trip or a cell
// shown more than once is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "lib/error.h"
#include "model/ss_model.h"
#include "tests/support/in_process_back_end.h"
#include "view/ss_view.h"

namespace {

[[noreturn]] void finding(const std::string& what, const std::string& detail) {
    std::cerr << "FINDING: " << what << "\n" << detail << std::endl;
    std::abort();
}

std::string written(const SSModel& model) {
    std::ostringstream out;
    model.writeSheet(out);
    return out.str();
}

// Draws on the view and counts, for each cell, how often it was drawn with a flash (a computed
// value) since the last take.
class CountingDisplay : public CellDisplay {
  public:
    explicit CountingDisplay(SSView* view) : view(view) {}

    void displayCell(const std::string& name, const std::string& text, bool flash) override {
        if (flash)
            flashes[name]++;
        view->displayCell(name, text, flash);
    }

    std::map<std::string, int> take() {
        std::map<std::string, int> taken;
        taken.swap(flashes);
        return taken;
    }

  private:
    SSView* view;
    std::map<std::string, int> flashes;
};

// Each cell shown at most once by the read; after a read without error, exactly the cells of
// the sheet's file, once each.
void checkShownOnce(CountingDisplay& display, const SSModel* loaded) {
    std::map<std::string, int> flashes = display.take();
    for (const auto& cell : flashes) {
        if (cell.second > 1)
            finding("cell shown more than once by one read", cell.first);
    }
    if (loaded == nullptr)
        return;
    std::istringstream lines(written(*loaded));
    size_t cells = 0;
    for (std::string line; std::getline(lines, line); cells++) {
        std::string name = line.substr(0, line.find(' '));
        if (flashes.count(name) == 0)
            finding("cell of the read never shown", name);
    }
    if (cells != flashes.size())
        finding("cells shown that the read did not leave", written(*loaded));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file(reinterpret_cast<const char*>(data), size);

    // A fresh back end per input keeps its request log from growing across the run; the view
    // and the model live across inputs, as they live across load commands in the program.
    InProcessBackEnd backEnd;
    static SSView* view = new SSView();
    static CountingDisplay* display = new CountingDisplay(view);
    static SSModel* model = new SSModel(SSView::NUM_ROWS, SSView::NUM_COLS, display);

    std::istringstream in(file);
    try {
        model->readSheet(in);
    } catch (const ErrorException&) {
        checkShownOnce(*display, nullptr);
        return 0;
    } catch (const BackEndFailure& failure) {
        finding("back end failure", failure.what());
    }
    checkShownOnce(*display, model);

    std::string first = written(*model);
    std::istringstream again(first);
    try {
        model->readSheet(again);
    } catch (const ErrorException& ex) {
        finding("saved sheet does not load", first + "\n" + ex.getMessage());
    }
    checkShownOnce(*display, model);
    std::string second = written(*model);
    if (second != first)
        finding("saved sheet loads differently", first + "\n----\n" + second);
    return 0;
}
