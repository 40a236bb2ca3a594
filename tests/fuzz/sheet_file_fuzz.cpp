// Fuzz target: a sheet file through the model's reader.
//
// The input is a sheet file. It is read into a model of the program's size whose view draws
// through the in-process scripted back end; the sheet is then written out, read and written once
// more: a sheet that was read without error must read back from its own file to the very same
// file.
// Anything but an ErrorException escaping, a sanitizer report or a failed round trip is a
// finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file(reinterpret_cast<const char*>(data), size);

    // A fresh back end per input keeps its request log from growing across the run; the view
    // and the model live across inputs, as they live across load commands in the program.
    InProcessBackEnd backEnd;
    static SSView* view = new SSView();
    static SSModel* model = new SSModel(SSView::NUM_ROWS, SSView::NUM_COLS, view);

    std::istringstream in(file);
    try {
        model->readSheet(in);
    } catch (const ErrorException&) {
        return 0;
    } catch (const BackEndFailure& failure) {
        finding("back end failure", failure.what());
    }

    std::string first = written(*model);
    std::istringstream again(first);
    try {
        model->readSheet(again);
    } catch (const ErrorException& ex) {
        finding("saved sheet does not load", first + "\n" + ex.getMessage());
    }
    std::string second = written(*model);
    if (second != first)
        finding("saved sheet loads differently", first + "\n----\n" + second);
    return 0;
}
