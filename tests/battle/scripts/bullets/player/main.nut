// A shooter for the bullet tests: it defines its bullet types and motions
// through the natives, prints their handles, and fires while its inputs are
// held: input 4 a plain shot at the other player, input 5 a shot that turns
// at random and scatters random children.
function init() {
    print("shooter init " + playerGetId());
    local body = playerLoadGeometry("body");
    playerSetCurrentAnimation(playerGetAnimation(body, "STAND"));
    shot <- bulletDefineType({ geometryName = "bullet", count = 2, victimLevel = 1, victimCost = 2,
                               notifyPlayers = [0, -3], eraseScoretips = [0, 1] });
    spray <- bulletDefineType({ geometryName = "bullet", count = 40 });
    child <- bulletDefineMotion({ type = spray, events = [{ frame = 0, move = "0.05" }] });
    straight <- bulletDefineMotion({ type = shot, flags = 0, timeout = 0,
                                     events = [{ frame = -5, move = "0.25" },
                                               { frame = 0, genSet = "0 1", binds = [child, null, null, 0, null, 7, 8] }] });
    random <- bulletDefineMotion({ type = spray, timeout = 40,
                                   events = [{ frame = 0, move = "0.1", rot = "0 1 0 0 1 1 0 90", drot = "1 0 0 2" },
                                             { frame = 2, genRand = "3 4", binds = [child, Vec3(0, 0, 0.5), Vec3(0, 1, 0), 45, null,
                                                                                     child, null, null, 0, null] }] });
    tiny <- bulletDefineMotion({ type = spray, notifyPlayers = [0, -1],
                                 events = [{ frame = 3, genRand = "1 1", binds = [child, null, Vec3(0, 1, 0), 0.00005, Vec3(1, 2, 3)] }] });
    print("handles " + shot + " " + spray + " " + child + " " + straight + " " + random + " " + tiny);
}

function work() {
    while (true) {
        if (ctrlGetEvent(4)) {
            print("can add " + bulletCanAdd(straight));
            print("add " + bulletAdd(straight, { target = 2, rotAxis = Vec3(0, 1, 0) }));
        }
        if (ctrlGetStatus(5))
            bulletAdd(random, { pos = Vec3(0, 0, 0.5), target = 1, lockonBias = 0.5 });
        suspend(0);
    }
}
