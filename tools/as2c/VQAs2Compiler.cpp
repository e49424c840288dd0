/*
 * Runs one compilation session over source files, a class table, an analyzer and a code generator
 * that later calls share. A frame script is parsed, analysed and turned into bytes at once, while
 * classes gather in the class table until CompileClasses analyses them and writes their blocks.
 * Scripts and UseClass calls must therefore come before CompileClasses, or the classes they add
 * are not among its blocks.
 */
#include "VQAs2Compiler.h"

#include "VQAs2Parser.h"

VQAs2Compiler::VQAs2Compiler(int swfVersion, std::vector<std::string> classPath)
    : m_version(swfVersion),
      m_classes(m_sources, std::move(classPath)),
      m_analyzer(m_classes, swfVersion),
      m_codegen(m_classes, swfVersion) {}

VQAs2Compiler::~VQAs2Compiler() = default;

std::vector<uint8_t> VQAs2Compiler::CompileScriptFile(const std::string& path) {
    int file = m_sources.Load(path);
    if (file < 0) throw VQAs2Error({}, "Cannot read " + path + ".");
    return CompileScript(file);
}

std::vector<uint8_t> VQAs2Compiler::CompileScriptText(const std::string& name, const std::string& text) {
    return CompileScript(m_sources.Add(name, text));
}

std::vector<uint8_t> VQAs2Compiler::CompileScript(int file) {
    VQAs2Program program = VQAs2Parser(m_sources, file).ParseProgram();
    if (program.cls)
        throw VQAs2Error(program.cls->where, "Classes may only be defined in external ActionScript 2.0 class scripts.");
    auto script = std::make_unique<VQAs2Function>();
    script->body = std::move(program.statements);
    script->where = {file, 1, 1};
    m_analyzer.AnalyzeScript(*script);
    std::vector<uint8_t> bytes = m_codegen.CompileScript(*script);
    // The tree stays owned here for the rest of the session; moving the pointer leaves the tree at
    // the same address.
    m_scripts.push_back(std::move(script));
    return bytes;
}

const VQAs2Class& VQAs2Compiler::UseClass(const std::string& fullName) {
    const VQAs2Class* cls = m_classes.Find(fullName, {});
    if (!cls || cls->IsBuiltIn()) throw VQAs2Error({}, "The class '" + fullName + "' could not be loaded.");
    m_classes.MarkUsed(cls);
    return *cls;
}

std::vector<uint8_t> VQAs2Compiler::CompileRegisterClass(const std::string& linkage, const VQAs2Class& cls) {
    return m_codegen.CompileRegisterClass(linkage, cls);
}

void VQAs2Compiler::AnalyzePendingClasses() {
    // Analysing a class may bring in more classes; go on until none is left.
    while (m_analyzed < m_classes.Used().size()) {
        // The size is read anew on each turn and the pointer is copied out first, so the list may
        // grow during the analysis.
        const VQAs2Class* cls = m_classes.Used()[m_analyzed++];
        m_analyzer.AnalyzeClass(*cls);
    }
}

std::vector<VQAs2ClassBlock> VQAs2Compiler::CompileClasses() {
    // This comes first because analysis can add classes to the list that the definition order is
    // made from.
    AnalyzePendingClasses();
    std::vector<VQAs2ClassBlock> blocks;
    for (const VQAs2Class* cls : m_classes.UsedInDefinitionOrder())
        blocks.push_back({cls->fullName, m_codegen.CompileClass(*cls)});
    return blocks;
}
