/*
 * Turns an LV2 atom into a parameter index and a float. The constructor asks the host's map for
 * each URID once, so that reading a message later compares integers and no strings. read() goes
 * from the object's type to its property and value atoms, lets numberIn() convert the value, then
 * searches the mapped properties; it answers false at the first step that does not fit.
 */
#include "lv2/ParameterSets.h"

#include <cmath>
#include <string>

namespace zerval::lv2
{
ParameterSets::ParameterSets (const LV2_URID_Map& map)
{
    const auto urid = [&map] (const char* uri) { return map.map (map.handle, uri); };
    patchSet = urid (LV2_PATCH__Set);
    patchProperty = urid (LV2_PATCH__property);
    patchValue = urid (LV2_PATCH__value);
    atomObject = urid (LV2_ATOM__Object);
    atomUrid = urid (LV2_ATOM__URID);
    atomFloat = urid (LV2_ATOM__Float);
    atomDouble = urid (LV2_ATOM__Double);
    atomInt = urid (LV2_ATOM__Int);
    atomLong = urid (LV2_ATOM__Long);
    atomBool = urid (LV2_ATOM__Bool);

    // The index is the row in parameterTable(), and read() reports it unchanged.
    for (std::size_t i = 0; i < numParameterPorts; ++i)
        properties[i] = urid ((std::string (JucePlugin_LV2URI) + ":" + parameterTable()[i].id).c_str());
}

bool ParameterSets::numberIn (const LV2_Atom& atom, float& value) const
{
    // The size is tested before a body is read, so an atom too short for its declared type is
    // refused.
    const auto holds = [&atom] (std::size_t bytes) { return atom.size >= bytes; };

    if (atom.type == atomFloat && holds (sizeof (float)))
        value = reinterpret_cast<const LV2_Atom_Float&> (atom).body;
    else if (atom.type == atomDouble && holds (sizeof (double)))
        value = (float) reinterpret_cast<const LV2_Atom_Double&> (atom).body;
    else if (atom.type == atomInt && holds (sizeof (int32_t)))
        value = (float) reinterpret_cast<const LV2_Atom_Int&> (atom).body;
    else if (atom.type == atomLong && holds (sizeof (int64_t)))
        value = (float) reinterpret_cast<const LV2_Atom_Long&> (atom).body;
    else if (atom.type == atomBool && holds (sizeof (int32_t)))
        value = reinterpret_cast<const LV2_Atom_Bool&> (atom).body != 0 ? 1.0f : 0.0f;
    else
        return false;

    return std::isfinite (value);
}

bool ParameterSets::read (const LV2_Atom& atom, std::size_t& parameter, float& value) const
{
    if (atom.type != atomObject)
        return false;

    const auto& object = reinterpret_cast<const LV2_Atom_Object&> (atom);

    if (object.body.otype != patchSet)
        return false;

    // lv2_atom_object_get fills only pointers that are still null and leaves them alone when a key
    // is absent, so both must start as null.
    const LV2_Atom* propertyAtom = nullptr;
    const LV2_Atom* valueAtom = nullptr;
    lv2_atom_object_get (&object, patchProperty, &propertyAtom, patchValue, &valueAtom, 0);

    if (propertyAtom == nullptr || valueAtom == nullptr || propertyAtom->type != atomUrid
        || propertyAtom->size < sizeof (LV2_URID) || ! numberIn (*valueAtom, value))
        return false;

    const auto id = reinterpret_cast<const LV2_Atom_URID*> (propertyAtom)->body;

    for (std::size_t i = 0; i < numParameterPorts; ++i)
        if (properties[i] == id)
        {
            // Set only on a match, whereas value may already have been overwritten when the answer
            // is false.
            parameter = i;
            return true;
        }

    return false;
}
} // namespace zerval::lv2
