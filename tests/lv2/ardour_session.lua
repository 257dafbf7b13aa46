-- Drives Ardour's headless session tool (ardour7-lua) for check_ardour_controls.py:
--   ardour7-lua ardour_session.lua insert DIR NAME FORMAT ID [control name=value ...]
--   ardour7-lua ardour_session.lua reopen DIR NAME FORMAT ID [preset label]
-- FORMAT is LV2 or VST3, ID the plug-in's LV2 URI or its name.
-- "insert" makes a new session with one stereo track and the plug-in on it, prints what Ardour
-- shows, sets the given controls through Ardour and saves. "reopen" loads the session, prints
-- what Ardour shows, optionally loads a preset from Ardour's list and prints again, and saves.
-- Printed lines: "control NAME|value=V|toggled=B|enumeration=B|integer=B|logarithmic=B|steps=N|
-- points=LABEL:VALUE,..." for each of the plug-in's input controls, "preset LABEL" for each
-- preset Ardour lists, and "done" at the end.

local mode, dir, name, format, uri = arg[1], arg[2], arg[3], arg[4], arg[5]
local first_extra = 6

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)

local session
if mode == "insert" then
    session = create_session(dir, name, 48000)
else
    session = load_session(dir, name)
end
assert(session, "no session")

local function settle()
    -- A few process cycles, so that the plug-in has run with what was set.
    ARDOUR.LuaAPI.usleep(400000)
end

local function zerval()
    for route in session:get_routes():iter() do
        local i = 0
        while true do
            local proc = route:nth_plugin(i)
            if proc:isnil() then break end
            if proc:to_insert():plugin(0):name() == "Zerval" then return proc end
            i = i + 1
        end
    end
    return nil
end

local proc
if mode == "insert" then
    local tracks = session:new_audio_track(2, 2, nil, 1, "Zerval", ARDOUR.PresentationInfo.max_order,
        ARDOUR.TrackMode.Normal, true)
    for track in tracks:iter() do
        local kind = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
        proc = ARDOUR.LuaAPI.new_plugin(session, uri, kind, "")
        assert(not proc:isnil(), "Ardour finds no " .. uri)
        assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "the plug-in was not added")
    end
else
    proc = zerval()
end
assert(proc and not proc:isnil(), "no plug-in in the session")
settle()

local plugin = proc:to_insert():plugin(0)
local controls = {}

local function show(phase)
    print("phase " .. phase)
    for i = 0, plugin:parameter_count() - 1 do
        if plugin:parameter_is_control(i) and plugin:parameter_is_input(i) then
            local _, refs = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
            local desc = refs[2]
            local control = proc:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, i), false)
            if not control:isnil() then
                local points = {}
                for label, value in pairs(ARDOUR.LuaAPI.desc_scale_points(desc)) do
                    points[#points + 1] = label .. ":" .. value
                end
                table.sort(points)
                local symbol = plugin:parameter_label(i)
                controls[desc.label] = control
                print(string.format("control %s|value=%.9g|toggled=%s|enumeration=%s|integer=%s|logarithmic=%s|steps=%d|points=%s",
                    desc.label, control:get_value(), tostring(desc.toggled), tostring(desc.enumeration),
                    tostring(desc.integer_step), tostring(desc.logarithmic), desc.rangesteps, table.concat(points, ",")))
            end
        end
    end
end

show(mode)

for preset in plugin:get_info():get_presets(false):iter() do
    print("preset " .. preset.label)
end

-- A VST3 plug-in's programs are presets of the instance (its window's preset menu), not of the
-- plug-in's description; Ardour names them by the program's place in the list.
if format == "VST3" then
    local prefix = "VST3-P:" .. plugin:get_info().unique_id .. ":"
    for i = 0, 127 do
        local preset = plugin:preset_by_uri(prefix .. string.format("%04d", i))
        if preset then
            print("preset " .. preset.label)
        end
    end
end

if mode == "insert" then
    for i = first_extra, #arg do
        local label, value = arg[i]:match("^(.-)=(.*)$")
        if controls[label] then
            controls[label]:set_value(tonumber(value), PBD.GroupControlDisposition.NoGroup)
        else
            print("missing control " .. label)
        end
    end
    settle()
    show("set")
elseif arg[first_extra] then
    local preset = plugin:preset_by_label(arg[first_extra])
    if preset and plugin:load_preset(preset) then
        settle()
    else
        print("missing preset " .. arg[first_extra])
    end
    show("preset")
end

session:save_state("", false, false, false, false, false)
close_session()
print("done")
