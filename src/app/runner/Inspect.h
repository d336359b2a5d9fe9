#pragma once
// What the runner reads out of a running world: targets, registry fields, value texts.
#include "engine/Engine.h"

#include <string>
#include <string_view>

namespace td::runner {

// Shortest text that reads back as the same float ("0.1", not "0.10000000149011612").
std::string FloatText(float value);

// The registered type named name; throws RunnerError when there is none.
const TypeInfo& TypeNamed(std::string_view name);
bool IsOfType(const Component& c, const TypeInfo& type);
// The type's component on obj, or on the first object below it that carries one.
Component* ComponentOn(const GameObject& obj, const TypeInfo& type);
// The single instance: the first carrier in creation order, an active one before inactive ones.
Component* SingleInstance(const World& world, const TypeInfo& type);

// A name or Parent/Child path, "@Type" or "Type.field"; throws RunnerError when it names nothing.
GameObject* ResolveTarget(const World& world, std::string_view target);

// "TYPE.FIELD" or "TYPE.METHOD", split at the dot; throws RunnerError when malformed.
std::pair<std::string, std::string> SplitMember(std::string_view text);

// The field's value as print shows it (numbers shortest, flags 1/0, references by name,
// lists joined by ", ").
std::string FieldText(Component& c, const FieldInfo& field);

}  // namespace td::runner
