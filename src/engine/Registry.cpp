#include "engine/Registry.h"

#include <stdexcept>

namespace td {

const FieldInfo* TypeInfo::Field(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::Method(const std::string& n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
    // Never destroyed: static registrars of other files may run before or after this one.
    static TypeRegistry* registry = [] {
        auto* r = new TypeRegistry;
        RegisterEngineTypes(*r);
        return r;
    }();
    return *registry;
}

void TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    // Two types under one name would make scene data ambiguous; fail at start-up.
    if (byName_.count(info->name)) throw std::logic_error("component type registered twice: " + info->name);
    byCpp_.emplace(info->cpp, info.get());
    byName_.emplace(info->name, std::move(info));
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index cpp) const {
    auto it = byCpp_.find(cpp);
    return it == byCpp_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : byName_) out.push_back(info.get());
    return out;
}

}  // namespace td
