// ModelTable: the building models of the game, keyed by record name. The player data fills it
// once at load from every text resource under "data/model" and hands out records by the name a
// level's modelName holds; the content validator fills one the same way. Read-only once filled;
// records never move, so references to them stay valid for the table's life.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "data/ProtoModel.h"

class ModelTable {
public:
    enum class AddResult {
        Added,     // parsed and entered under its name
        Malformed, // not a well-formed record; skipped
        Duplicate, // the name is taken; the table keeps the first record
    };
    // Whether add() logs the records it skips. The game's table logs them; a tool that reports
    // the problems in its own way (the content validator) makes a quiet one.
    enum class Logging { Errors, Quiet };
    using Map = std::map<std::string, ProtoModel, std::less<>>;

    explicit ModelTable(Logging logging = Logging::Errors) : _logging(logging) {}

    // The record name of a resource: its path without folders ("data/model/tower" -> "tower").
    // Resource paths carry no extension, so the file tower.json (or tower.dat: any extension) is
    // named tower.
    static std::string recordName(std::string_view resourcePath);

    // Parses the record text of the resource at resourcePath and enters it under its record name.
    // A malformed record is skipped and, unless the table is quiet, logged (engine::Log::error)
    // with the resource and what is wrong. A duplicate is never logged: two models with one name
    // stop the load, and the caller says so in its own words.
    AddResult add(std::string_view resourcePath, std::string_view text);
    // The same, also handing back the message of a Malformed or Duplicate result in problem.
    // file names the record's file in messages ("data/model/tower.json", a folder load's
    // NamedResource::file); without it the resource path stands in. Two files of one name in one
    // folder (tower.json and tower.txt) are told apart only by it.
    AddResult add(std::string_view resourcePath, std::string_view text, std::string& problem, std::string_view file = {});

    // The file (or resource path) the record of that name was read from; empty when none is.
    std::string_view sourceOf(std::string_view name) const;

    // The record of that name, or nullptr.
    const ProtoModel* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    size_t size() const { return _models.size(); }
    bool empty() const { return _models.empty(); }
    // By name, ascending.
    Map::const_iterator begin() const { return _models.begin(); }
    Map::const_iterator end() const { return _models.end(); }

private:
    Logging _logging;
    Map _models;
    std::map<std::string, std::string, std::less<>> _sources;
};
