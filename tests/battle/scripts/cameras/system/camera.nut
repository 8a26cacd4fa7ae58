// A camera driven by the case in system parameter 0: 0 only draws from its
// generator, 1 moves the camera, 2 feeds it input that makes no matrix, 3
// reads and writes the players, 4 passes a table where a Vec3 belongs.
print("camera body " + cameraGetPlayerId());

function init() {
    print("camera init " + cameraGetPlayerId());
}

function moveCamera() {
    cameraSetPerspective(60, 2.0, 0.5, 50);
    cameraSetView(Vec3(0, 5, 10), Vec3(0, 0, 0), Vec3(0, 1, 0));
}

function refuseBadInput() {
    foreach (p in [[0, 1, 1, 2], [180, 1, 1, 2], [-30, 1, 1, 2], [60, 0, 1, 2], [60, -1, 1, 2], [60, 1, 3, 3]])
        cameraSetPerspective(p[0], p[1], p[2], p[3]);
    cameraSetView(Vec3(1, 1, 1), Vec3(1, 1, 1), Vec3(0, 1, 0));
    cameraSetView(Vec3(0, 5, 0), Vec3(0, 0, 0), Vec3(0, 1, 0));
    cameraSetView(Vec3(0, 0, 5), Vec3(0, 0, 0), Vec3(0, 0, 0));
}

function readPlayers() {
    local id = cameraGetPlayerId();
    foreach (p in [0, 1]) {
        local body = playerGetCollMove(p);
        local pos = playerGetPos(p);
        print("camera " + id + " player " + p + " coll " + body.radius + " " + body.top + " " + body.bottom
            + " pos " + pos.x + " " + pos.y + " " + pos.z + " rot " + playerGetRot(p)
            + " param " + playerGetParameterValue(p, 0));
    }
    playerSetParameterValue(1 - id, 0, 500);
}

function work() {
    while (true) {
        commonGetRandomValue();
        switch (systemGetParameterValue(0)) {
        case 1: moveCamera(); break;
        case 2: refuseBadInput(); break;
        case 3: readPlayers(); break;
        case 4: cameraSetView(Vec3(0, 0, 5), {x = 0, y = 0, z = 0}, Vec3(0, 1, 0)); break;
        }
        suspend(0);
    }
}
