// Pieces of the head-up display that both guides use. The guides only read
// the battle; everything here draws on the calling guide's own sprites, on
// a 640 x 480 screen.
SCREEN_WIDTH <- 640;
SCREEN_HEIGHT <- 480;
BLEND_ADD <- 1;

// A line of text on a canvas of its own (`width` x `height`), placed at
// (x, y) on `level`.
function textRect(renderer, font, text, x, y, level, width, height) {
    local canvas = spriteCreateDynamicImage(width, height);
    local size = spriteDrawImageText(canvas, font, text);
    local rect = spriteCreateRect(renderer, canvas, {level = level, drawX = x, drawY = y});
    return {rect = rect, width = size.width, height = size.height};
}

// A row of decimal digits. Every digit of every place is drawn once at the
// start; showing a number switches rects on and off, so nothing is drawn
// or made while the battle runs.
class Digits {
    places = null;

    // `count` places, the last one's left edge at x + (count - 1) * step;
    // each digit on a canvas `size` units square.
    constructor(renderer, font, x, y, count, step, size, level) {
        places = [];
        for (local place = 0; place < count; place++) {
            local digits = [];
            for (local digit = 0; digit < 10; digit++) {
                local text = textRect(renderer, font, digit.tostring(), x + place * step, y, level, size, size);
                spriteSetRectEnable(text.rect, false);
                digits.append(text.rect);
            }
            places.append({digits = digits, shown = -1});
        }
    }

    // Shows `value` (0 or more) with leading zeros; too large shows nines.
    function show(value) {
        local count = places.len();
        local rest = value;
        for (local place = count - 1; place >= 0; place--) {
            local digit = rest % 10;
            rest = rest / 10;
            if (place == 0 && rest > 0)
                digit = 9;
            local slot = places[place];
            if (slot.shown != digit) {
                if (slot.shown >= 0)
                    spriteSetRectEnable(slot.digits[slot.shown], false);
                spriteSetRectEnable(slot.digits[digit], true);
                slot.shown = digit;
            }
        }
    }

    function setColour(r, g, b) {
        foreach (slot in places)
            foreach (rect in slot.digits)
                spriteSetRectColor(rect, r, g, b);
    }
}

// A gauge: a dark frame with a white fill tinted `colour`, filled from the
// left by a rate of 0 to 1.
class Gauge {
    fill = null;
    width = 0;

    constructor(renderer, frameImage, fillImage, x, y, w, h, colour, level) {
        spriteCreateRect(renderer, frameImage, {level = level, drawX = x, drawY = y, drawWidth = w, drawHeight = h});
        width = w - 4;
        fill = spriteCreateRect(renderer, fillImage,
            {level = level + 1, drawX = x + 2, drawY = y + 2, drawWidth = width, drawHeight = h - 4});
        spriteSetRectColor(fill, colour[0], colour[1], colour[2]);
    }

    function show(rate) {
        if (rate < 0.0)
            rate = 0.0;
        if (rate > 1.0)
            rate = 1.0;
        spriteSetRectDrawWidth(fill, (width * rate).tointeger());
    }
}
