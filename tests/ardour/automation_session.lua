-- Drives Ardour's headless session tool (ardour7-lua) for check_automation.py:
--   ardour7-lua automation_session.lua record DIR NAME SECONDS
--   ardour7-lua automation_session.lua export DIR NAME FORMAT ID CONTROL FOLDER LENGTH SAMPLE=VALUE ...
-- "record" makes a new session with one stereo track and records SECONDS from the dummy backend
-- onto it (the caller then overwrites the recorded files with the signal it wants); it prints
-- "region POSITION LENGTH" and "source PATH" for each recorded file.
-- "export" loads the session, puts the plug-in (FORMAT LV2 or VST3, ID its LV2 URI or its name)
-- first on the track, writes automation for the control named CONTROL (a step to VALUE at each
-- SAMPLE, held until the next one), sets the lane to play and exports samples 0 to LENGTH of the
-- session to a 32-bit float WAV file in FOLDER; it prints "cycle N", the samples of Ardour's cycle.
-- Both print "done" at the end.

local mode, dir, name = arg[1], arg[2], arg[3]
-- The export preset check_automation.py writes into the configuration folder (32-bit float WAV).
local EXPORT_PRESET = "9e4b7c2d-1a3f-4e5b-8c6d-0f2a4b6c8d10"

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)

local function wait(seconds)
    ARDOUR.LuaAPI.usleep(math.floor(seconds * 1000000))
end

local function only_track(session)
    for route in session:get_tracks():iter() do
        return route:to_track()
    end
    return nil
end

if mode == "record" then
    local session = create_session(dir, name, 48000)
    assert(session, "no session")
    local tracks = session:new_audio_track(2, 2, nil, 1, "Source", ARDOUR.PresentationInfo.max_order,
        ARDOUR.TrackMode.Normal, true)
    local track
    for t in tracks:iter() do track = t end
    track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
    wait(0.2)
    session:maybe_enable_record(false)
    wait(0.2)
    session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    wait(tonumber(arg[4]))
    session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
    -- The recorded region appears once the transport has stopped.
    local region
    for _ = 1, 50 do
        wait(0.1)
        if not session:transport_rolling() and track:playlist():region_list():size() > 0 then
            for r in track:playlist():region_list():iter() do region = r end
            break
        end
    end
    assert(region, "nothing was recorded")
    session:disable_record(false, false)
    track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
    -- No fades, so that the region plays its file as it is.
    local audio = region:to_audioregion()
    audio:set_fade_in_active(false)
    audio:set_fade_out_active(false)
    print(string.format("region %d %d", region:position():samples(), region:length():samples()))
    for i = 0, audio:n_channels() - 1 do
        print("source " .. region:source(i):to_filesource():path())
    end
    session:save_state("", false, false, false, false, false)
    print("done")
    close_session()
    return
end

local format, id, control_name, folder, length = arg[4], arg[5], arg[6], arg[7], tonumber(arg[8])
local session = load_session(dir, name)
assert(session, "no session")
local track = only_track(session)
assert(track, "no track in the session")

local kind = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
-- Its lanes in audio time: on lanes in music time (what new_plugin gives) Ardour 7.3 keeps points
-- on a grid of ticks (12.5 samples at 120 bpm and 48 kHz), and a step other than the lane's last
-- reaches the plug-in only at the start of the next cycle.
local proc = ARDOUR.LuaAPI.new_plugin_with_time_domain(session, id, kind, Temporal.TimeDomain.AudioTime, "")
assert(not proc:isnil(), "Ardour finds no " .. id)
assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "the plug-in was not added")

local plugin = proc:to_insert():plugin(0)
local control
for i = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_is_control(i) and plugin:parameter_is_input(i) then
        local _, refs = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
        if refs[2].label == control_name then
            control = proc:to_automatable():automation_control(
                Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, i), false)
        end
    end
end
assert(control and not control:isnil(), "no control " .. control_name)

-- Steps: each point holds its value until the next one.
local list = control:alist():list()
list:set_interpolation(Evoral.InterpolationStyle.Discrete)
for i = 9, #arg do
    local at, value = arg[i]:match("^(%d+)=(.*)$")
    list:add(Temporal.timepos_t(tonumber(at)), tonumber(value), false, false)
    print(string.format("point %d %.9g", tonumber(at), list:eval(Temporal.timepos_t(tonumber(at)))))
end
control:set_automation_state(ARDOUR.AutoState.Play)
print("cycle " .. session:get_block_size())
wait(0.2)

local export = session:simple_export()
export:set_folder(folder)
export:set_name("automation")
export:set_range(0, length)
assert(export:set_preset(EXPORT_PRESET), "no export preset " .. EXPORT_PRESET)
assert(export:check_outputs(), "nothing to export")
assert(export:run_export(), "the export failed")
print("exported")
print("done")
close_session()
