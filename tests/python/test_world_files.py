"""JSON documents through the serializer, and the engine's dump."""

import os

import numpy as np
import pytest

import qorvath
from conftest import add_box, add_circle, add_ground, step


def build(world):
    ground = add_ground(world)
    ball = add_circle(world, (1, 3), 0.5, restitution=0.5)
    box = add_box(world, (-1, 2), 0.5, 0.25, angle=0.3)
    world.create_joint(qorvath.DistanceJointDef().initialize(ground, box, (-1, 6), (-1, 2)))
    ball.velocity = (0.1, -1.0)
    return world


def test_a_json_round_trip_keeps_every_body_bit_for_bit(world, tmp_path):
    build(world)
    step(world, 30)
    path = tmp_path / "world.json"
    world.save_json(str(path))
    loaded = qorvath.World.load_json(str(path))
    assert loaded.body_count == world.body_count and loaded.joint_count == world.joint_count
    # A document lists the bodies in world order and reading it creates them in that order, so the read
    # world's list (newest first) is reversed.
    assert np.array_equal(loaded.transforms(), world.transforms()[::-1])
    assert np.array_equal(loaded.velocities(), world.velocities()[::-1])
    # Reading twice restores the order: the world is then the same, bit for bit, and steps alike.
    twice = qorvath.World.from_json(loaded.to_json())
    assert twice.hash() == world.hash()
    step(world, 120)
    step(twice, 120)
    assert twice.hash() == world.hash()


def test_plain_float_documents_are_json_numbers(world):
    build(world)
    text = world.to_json(plain_floats=True)
    assert '"gravity"' in text and "-10" in text
    assert qorvath.World.from_json(text).body_count == 3


def test_loading_a_missing_file_or_a_non_document_raises(tmp_path):
    with pytest.raises(FileNotFoundError):
        qorvath.World.load_json(str(tmp_path / "missing.json"))
    bad = tmp_path / "bad.json"
    bad.write_text("[1, 2, 3]")
    with pytest.raises(ValueError, match="not a world document"):
        qorvath.World.load_json(str(bad))
    with pytest.raises(ValueError, match="not a world document"):
        qorvath.World.from_json("not json")


def test_saving_into_a_missing_folder_raises_os_error(world, tmp_path):
    with pytest.raises(OSError):
        world.save_json(str(tmp_path / "no" / "such" / "folder.json"))


def test_only_regular_files_are_loaded(tmp_path):
    # /dev/zero never ends; opening a pipe with no writer would wait forever.
    fifo = tmp_path / "pipe.json"
    os.mkfifo(fifo)
    for path in ["/dev/zero", str(fifo)]:
        with pytest.raises(OSError, match="is not a regular file"):
            qorvath.World.load_json(path)
    with pytest.raises(IsADirectoryError):
        qorvath.World.load_json(str(tmp_path))


def test_saving_follows_links_and_takes_the_longest_file_name(world, tmp_path):
    build(world)
    dangling = tmp_path / "link.json"
    dangling.symlink_to("target.json")
    world.save_json(str(dangling))
    assert dangling.is_symlink() and qorvath.World.load_json(str(tmp_path / "target.json")).body_count == 3
    longest = tmp_path / ("w" * 255)
    world.save_json(str(longest))
    assert qorvath.World.load_json(str(longest)).body_count == 3
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(["link.json", "target.json", longest.name])


def test_saving_into_a_loop_of_links_or_an_unread_pipe_raises(world, tmp_path):
    (tmp_path / "a.json").symlink_to("b.json")
    (tmp_path / "b.json").symlink_to("a.json")
    with pytest.raises(OSError):
        world.save_json(str(tmp_path / "a.json"))
    assert (tmp_path / "a.json").is_symlink() and (tmp_path / "b.json").is_symlink()
    fifo = tmp_path / "pipe.json"
    os.mkfifo(fifo)
    with pytest.raises(OSError):
        world.save_json(str(fifo))


def test_dump_returns_the_engine_text_and_prints_nothing(world, capfd):
    build(world)
    text = world.dump()
    captured = capfd.readouterr()
    assert captured.out == "" and captured.err == ""
    lines = text.splitlines()
    assert lines[0] == "qxVec2 g(0.000000000000000e+00f, -1.000000000000000e+01f);"
    assert lines[1] == "m_world->SetGravity(g);"
    assert lines[2] == "qxBody** bodies = (qxBody**)qxAlloc(3 * sizeof(qxBody*));"
    assert lines[3] == "qxJoint** joints = (qxJoint**)qxAlloc(1 * sizeof(qxJoint*));"
    assert text.count("m_world->CreateBody(&bd);") == 3
    assert text.count("m_world->CreateJoint(&jd);") == 1
    assert "  qxDistanceJointDef jd;" in lines
    assert lines[-4:] == ["qxFree(joints);", "qxFree(bodies);", "joints = NULL;", "bodies = NULL;"]


def test_output_printed_around_a_dump_stays_in_order(world, capfd):
    build(world)
    print("before", flush=True)
    world.dump()
    print("after", flush=True)
    assert capfd.readouterr().out == "before\nafter\n"


NOTES = [
    "Note: world is set to use warm starting.",
    "Note: world is set to use continuous physics.",
    "Recreated behaviour may differ from original.",
]


@pytest.mark.parametrize("load", [
    pytest.param(lambda text, path: qorvath.World.from_json(text), id="from_json"),
    pytest.param(lambda text, path: qorvath.World.load_json(path), id="load_json"),
])
def test_reading_a_world_gives_the_serializers_notes_as_warnings_and_prints_nothing(world, tmp_path, capfd, load):
    build(world)
    path = tmp_path / "world.json"
    world.save_json(str(path))
    text = world.to_json()
    capfd.readouterr()
    with pytest.warns(qorvath.SerializerWarning) as notes:
        loaded = load(text, str(path))
    assert [str(note.message) for note in notes] == NOTES
    assert all(issubclass(note.category, UserWarning) for note in notes)
    assert loaded.body_count == world.body_count
    assert capfd.readouterr() == ("", "")


def test_the_notes_can_be_silenced_or_made_errors(world, capfd):
    import warnings

    text = world.to_json()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qorvath.SerializerWarning)
        with warnings.catch_warnings(record=True) as seen:
            warnings.simplefilter("ignore", qorvath.SerializerWarning)
            qorvath.World.from_json(text)
        assert seen == []
    with warnings.catch_warnings():
        warnings.simplefilter("error", qorvath.SerializerWarning)
        with pytest.raises(qorvath.SerializerWarning, match="warm starting"):
            qorvath.World.from_json(text)
    assert capfd.readouterr() == ("", "")


@pytest.mark.parametrize("text, reason", [
    ("not json", "Syntax error"),
    ("[1, 2]", "must be a JSON object"),
])
def test_a_failed_read_raises_with_the_readers_reason_and_prints_nothing(text, reason, capfd):
    with pytest.raises(ValueError, match="is not a world document") as raised:
        qorvath.World.from_json(text)
    assert reason in str(raised.value)
    assert capfd.readouterr() == ("", "")


def test_a_failed_save_raises_oserror_and_prints_nothing(world, tmp_path, capfd):
    with pytest.raises(OSError):
        world.save_json(str(tmp_path / "no-such-folder" / "world.json"))
    assert capfd.readouterr() == ("", "")
