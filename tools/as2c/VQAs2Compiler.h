#pragma once
// VQAs2Compiler: one compilation session. Frame scripts compile to action blocks; the
// classes they use (found on the class path, loaded and checked once) compile to the
// init actions of their class packages. Errors are thrown as VQAs2Error; Describe turns
// one into "file:line:column: message".
//
//   VQAs2Compiler compiler(8, {"src", "lib"});
//   std::vector<uint8_t> frame = compiler.CompileScriptFile("src/main.as");
//   std::vector<VQAs2ClassBlock> classes = compiler.CompileClasses();

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VQAs2Analyzer.h"
#include "VQAs2ClassTable.h"
#include "VQAs2CodeGen.h"
#include "VQAs2Source.h"

// The init actions that define one class or interface of the program.
struct VQAs2ClassBlock {
    std::string fullName;
    std::vector<uint8_t> actions;
};

class VQAs2Compiler {
public:
    // SWF versions the compiler writes for.
    static constexpr int kMinVersion = 5;
    static constexpr int kMaxVersion = 43;

    VQAs2Compiler(int swfVersion, std::vector<std::string> classPath);
    ~VQAs2Compiler();

    int GetVersion() const { return m_version; }
    // A frame script from a file or a text (name is where errors point).
    std::vector<uint8_t> CompileScriptFile(const std::string& path);
    std::vector<uint8_t> CompileScriptText(const std::string& name, const std::string& text);
    // A class the movie needs although no script names it (a symbol's class).
    const VQAs2Class& UseClass(const std::string& fullName);
    // Init actions linking a symbol to a class.
    std::vector<uint8_t> CompileRegisterClass(const std::string& linkage, const VQAs2Class& cls);
    // Every class used so far, each after its superclass and interfaces.
    std::vector<VQAs2ClassBlock> CompileClasses();

    std::string Describe(const VQAs2Error& error) const { return m_sources.Describe(error); }
    VQAs2SourceTable& Sources() { return m_sources; }

private:
    std::vector<uint8_t> CompileScript(int file);
    void AnalyzePendingClasses();

    int m_version;
    VQAs2SourceTable m_sources;
    VQAs2ClassTable m_classes;
    VQAs2Analyzer m_analyzer;
    VQAs2CodeGen m_codegen;
    size_t m_analyzed = 0;  // classes of the used list analysed so far
    std::vector<std::unique_ptr<VQAs2Function>> m_scripts;
};
