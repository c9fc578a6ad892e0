#pragma once
// zEditor: the editor's loader. While it lives the editor module and its resource module are
// loaded and the book-design compiler exists; there is at most one, and the compiler is gone with
// it, so designs compile only while the editor is loaded.

#include "bookdesign/editorial_loader.h"
#include "bookdesign/forward.h"

#include <memory>

class zEditor : public zEditorialLoader {
    OV_CLASS(zEditor, zEditorialLoader)

    // Loads both modules, then makes the compiler (which loads the compiler's module); a failure of
    // either raises and leaves nothing loaded.
    zEditor(std::string_view theResourceModule, std::string_view theEditorModule);
    ~zEditor() override;

    // The editor of the program, null while none is loaded.
    static zEditor* Get();
    // Its compiler; null while no editor is loaded.
    static zBDCompiler* GetCompiler();

private:
    std::unique_ptr<zBDCompiler> myCompiler;
};

// zTool: the design tools' loader (the same two modules, no compiler of its own).
class zTool : public zEditorialLoader {
    OV_CLASS(zTool, zEditorialLoader)

    zTool(std::string_view theResourceModule, std::string_view theEditorModule);
    ~zTool() override;

    static zTool* Get();
};
