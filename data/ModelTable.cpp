/*
 * Turns model record texts into parsed models found by name, keeping beside each the file it came
 * from. Both maps are filled together and only after a successful parse, so every stored model has
 * a source to name when a later record claims its name.
 */
#include "data/ModelTable.h"

#include <utility>

#include "engine/log/Log.h"

std::string ModelTable::recordName(std::string_view resourcePath) {
    const size_t slash = resourcePath.rfind('/');
    return std::string(slash == std::string_view::npos ? resourcePath : resourcePath.substr(slash + 1));
}

ModelTable::AddResult ModelTable::add(std::string_view resourcePath, std::string_view text) {
    std::string problem;
    return add(resourcePath, text, problem);
}

ModelTable::AddResult ModelTable::add(std::string_view resourcePath, std::string_view text, std::string& problem,
                                      std::string_view file) {
    const std::string source(file.empty() ? resourcePath : file);
    std::string name = recordName(resourcePath);
    // Checked before parsing, so a second record under a taken name counts as Duplicate even if
    // its text is malformed, while a malformed first record leaves the name free.
    if (_models.find(name) != _models.end()) {
        problem = "two models named \"" + name + "\": " + std::string(sourceOf(name)) + " and " + source;
        return AddResult::Duplicate;
    }
    std::optional<ProtoModel> model = ProtoModel::parse(text, source, &problem);
    if (!model) {
        if (_logging == Logging::Errors) engine::Log::error(problem);
        return AddResult::Malformed;
    }
    // Must precede the next insertion, which moves name away.
    _sources.emplace(name, source);
    _models.emplace(std::move(name), std::move(*model));
    return AddResult::Added;
}

std::string_view ModelTable::sourceOf(std::string_view name) const {
    auto found = _sources.find(name);
    // The view points into the table's own string, so it must not outlive the table.
    return found == _sources.end() ? std::string_view() : std::string_view(found->second);
}

const ProtoModel* ModelTable::find(std::string_view name) const {
    auto found = _models.find(name);
    return found == _models.end() ? nullptr : &found->second;
}
