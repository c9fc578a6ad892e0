/*
 * Keeps the current editor and design-tools loader reachable through static pointers that the
 * constructors set and the destructors clear.
 */
#include "bookdesign/editor.h"

#include "bookdesign/bd_compiler.h"

namespace {

zEditor* theEditor = nullptr;
zTool* theTool = nullptr;

}   // namespace

zEditor::zEditor(std::string_view theResourceModule, std::string_view theEditorModule)
    : zEditorialLoader(theResourceModule, theEditorModule, "zEditMgrGetClassFunc"),
      myCompiler(std::make_unique<zBDCompiler>())
{
    // Set last, so a constructor that raises leaves the pointer as it was.
    theEditor = this;
}

zEditor::~zEditor()
{
    // The compiler goes first, while the base class still holds both modules.
    myCompiler.reset();
    // An older editor deleted late must not clear a newer one's pointer.
    if (theEditor == this)
        theEditor = nullptr;
}

zEditor* zEditor::Get()
{
    return theEditor;
}

zBDCompiler* zEditor::GetCompiler()
{
    return theEditor ? theEditor->myCompiler.get() : nullptr;
}

zTool::zTool(std::string_view theResourceModule, std::string_view theEditorModule)
    : zEditorialLoader(theResourceModule, theEditorModule, "zDesignToolsGetClassFunc")
{
    theTool = this;
}

zTool::~zTool()
{
    if (theTool == this)
        theTool = nullptr;
}

zTool* zTool::Get()
{
    return theTool;
}
